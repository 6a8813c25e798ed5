#include "IrcLink.h"

#include "IdIRC.h"

#include <QUrl>

namespace platform {

namespace {

// The port of an ircs:// link that names none.
constexpr int kTlsIrcLinkPort = 6697;

// Characters the protocol does not allow in a channel name.
bool IsChannelName(const QString& name) {
    // A lone "#" names no channel.
    if (name.size() < 2) {
        return false;
    }
    for (const QChar c : name) {
        if (c == ' ' || c == ',' || c == '/' || c == ':' || c == QChar(7) || c.unicode() < 0x20) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<IrcLink> ParseIrcLink(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Links carrying user info or a query are refused rather than partly used.
    if (!url.isValid() || (scheme != QLatin1String("irc") && scheme != QLatin1String("ircs")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()) {
        return std::nullopt;
    }
    IrcLink link;
    link.host = url.host();
    link.tls = scheme == QLatin1String("ircs");
    // url.port returns the given default when the link names no port; port 0 fails the range
    // check.
    const int port = url.port(link.tls ? kTlsIrcLinkPort : kDefaultIrcPort);
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    link.port = static_cast<quint16>(port);

    // "irc://host/#room" puts the room in the fragment; "irc://host/%23room" and
    // "irc://host/room" put it in the path.
    QString room = url.path(QUrl::FullyDecoded);
    if (room.startsWith('/')) {
        room.remove(0, 1);
    }
    if (url.hasFragment()) {
        if (!room.isEmpty()) {
            return std::nullopt;
        }
        room = '#' + url.fragment(QUrl::FullyDecoded);
    }
    if (!room.isEmpty()) {
        if (!room.startsWith('#')) {
            room.prepend('#');
        }
        if (!IsChannelName(room)) {
            return std::nullopt;
        }
        link.channel = room;
    }
    return link;
}

QString NotAnIrcLinkMessage(const QString& text) {
    return QString("\"%1\" is not an IRC link. A link reads irc://host, irc://host:port or "
                   "irc://host:port/#room, or the same with ircs:// for a secure connection.")
        .arg(text);
}

} // namespace platform
