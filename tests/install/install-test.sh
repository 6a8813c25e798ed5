#!/usr/bin/env bash
# Installs the built program into a temporary prefix, checks the installed files and the desktop
# entry, then starts the program from a read-only copy of that prefix and waits for it to set up
# its per-user data folder.  Usage: install-test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
pid=
cleanup() {
  local status=$?
  if [[ -n "$pid" ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  chmod -R u+w "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null

share=$tmp/prefix/share
for file in bin/norvale-irc share/norvale-irc/servers.ini share/norvale-irc/welcome.rtf \
    share/applications/norvale-irc.desktop share/icons/hicolor/scalable/apps/norvale-irc.svg; do
  [[ -f "$tmp/prefix/$file" ]] || fail "$file was not installed"
done
[[ -x "$tmp/prefix/bin/norvale-irc" ]] || fail "bin/norvale-irc is not executable"

# Each PNG is a real PNG of its size: width and height are the big-endian words at bytes 16..23.
for size in 16 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/norvale-irc.png
  [[ -f "$png" ]] || fail "the ${size}x${size} icon was not installed"
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is not a PNG"
  dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
  read -r -a b <<<"$dims"
  width=$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
  height=$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))
  [[ $width == "$size" && $height == "$size" ]] || fail "$png is ${width}x${height}"
done

desktop=$share/applications/norvale-irc.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
else
  echo "desktop-file-validate is not installed: desktop entry not validated"
fi
for line in "Name=Norvale IRC" "Icon=norvale-irc" "Categories=Network;Chat;IRCClient;" \
    "MimeType=x-scheme-handler/irc;x-scheme-handler/ircs;"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
grep -qx 'Exec=norvale-irc.*%u.*' "$desktop" || fail "the desktop entry's Exec takes no link"

# A read-only installation: the program cannot write beside itself. Root writes anywhere
# whatever the modes, so as root the program runs as nobody.
cp -a "$tmp/prefix" "$tmp/readonly"
chmod -R a-w "$tmp/readonly"
mkdir -p "$tmp/home"
touch "$tmp/started"
run=()
if [[ $(id -u) -eq 0 ]]; then
  chmod 755 "$tmp"
  chmod 777 "$tmp/home"
  run=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
user=$tmp/home/data/norvale-irc
HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
  XDG_CACHE_HOME=$tmp/home/cache QT_QPA_PLATFORM=offscreen \
  "${run[@]}" "$tmp/readonly/bin/norvale-irc" &
pid=$!
for _ in $(seq 200); do
  [[ -f "$user/servers.ini" && -f "$user/welcome.rtf" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the installed program ended at start"
  sleep 0.05
done
cmp -s "$user/servers.ini" "$share/norvale-irc/servers.ini" || fail "servers.ini was not seeded"
cmp -s "$user/welcome.rtf" "$share/norvale-irc/welcome.rtf" || fail "welcome.rtf was not seeded"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the installed program ended after setting up its folder"
[[ -z $(find "$tmp/readonly" -newer "$tmp/started") ]] ||
  fail "the program wrote into its read-only installation"
echo "installed program keeps its files in $user"

# An installation the user can write to (a prefix such as ~/.local) is still an installation:
# the program keeps its files in the user's folder, not beside itself.
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
rm -rf "$tmp/home/data"
touch "$tmp/started"
HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config \
  XDG_CACHE_HOME=$tmp/home/cache QT_QPA_PLATFORM=offscreen "$tmp/prefix/bin/norvale-irc" &
pid=$!
for _ in $(seq 200); do
  [[ -f "$user/servers.ini" && -f "$user/welcome.rtf" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the program in a writable prefix ended at start"
  sleep 0.05
done
[[ -f "$user/servers.ini" ]] || fail "the program in a writable prefix did not use the user's folder"
sleep 0.5
[[ -z $(find "$tmp/prefix" -newer "$tmp/started") ]] ||
  fail "the program wrote into its writable installation"
echo "a program installed in a writable prefix keeps its files in $user too"
