/*
 * Tests that TServerLogins keeps one login record per host and port in logins.ini inside a program
 * folder, and that the files holding credentials end up readable by their owner only. Records are
 * stored by one object and read by a second built over the same folder. The second object also
 * sees later removals, so Find reads the file rather than memory held by the writer. The last test
 * also saves config.ini through TSettings and faves.ini through TServerListFiles, checking the
 * same mode on all three writers' files.
 */
#include "ServerLogins.h"
#include "ServerList.h"
#include "Settings.h"

#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedDialogs;
using testsupport::TempProgramFolder;

// The mode every credential file must end with: owner read and write, nothing for group or others,
// no execute bit.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The permission bits of the file itself (QFileInfo adds the user's own bits as ReadUser...).
QFileDevice::Permissions ModeOf(const QString& path) {
    // QFileInfo::permissions also sets the ReadUser, WriteUser and ExeUser flags for whoever runs
    // the test. Masking to the nine owner, group and other bits keeps the comparison about the
    // file's own mode.
    const QFileDevice::Permissions all = QFileInfo(path).permissions();
    return all & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// One object stores every row, then a fresh reader must return each login exactly, under the host
// as given and upper-cased.
TEST(ServerLogins, RecordsRoundTripThroughTheFile) {
    struct Case {
        const char* name;
        QString host;
        quint16 port;
        ServerLogin login;
    };
    // 3 pairs from the prefix, 28 from the repeat and 1 at the end make a pin of 32
    // colon-separated pairs. Its full length must survive the file.
    const QString pin = "AB:CD:EF:" + QString("01:").repeated(28) + "99";
    // The values hold '=', brackets, leading and trailing spaces, a trailing backslash, CR and LF,
    // and letters beyond ASCII. The file must keep each of these apart from its own section and
    // key syntax.
    const Case cases[] = {
        {"every field", "irc.example.net", 6697, {"alice", "s3cret", "/home/a/me.pem", pin}},
        {"a pin alone", "irc.example.net", 7000, {"", "", "", pin}},
        {"characters the file uses itself",
         "irc.other.org",
         6697,
         {"a=b", " lead and trail ", "C:\\certs\\[me].pem", ""}},
        {"line breaks and a backslash at the end",
         "irc.third.org",
         6697,
         {"x\\", "a\nb\rc", "", ""}},
        {"text beyond ASCII", "irc.fourth.org", 6697, {"Zoë", "pässwörd", "", ""}},
    };
    TempProgramFolder folder;
    TServerLogins logins(folder.Path());
    for (const Case& c : cases) {
        // ASSERT stops at the first failed store, since every read below would only repeat the
        // failure.
        ASSERT_TRUE(logins.Store(c.host, c.port, c.login)) << c.name;
    }
    // A new reader sees what the file holds, not what an object remembers.
    const TServerLogins reread(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reread.Find(c.host, c.port), c.login);
        EXPECT_EQ(reread.Find(c.host.toUpper(), c.port), c.login); // host names ignore case
    }
    EXPECT_TRUE(reread.Find("irc.example.net", 6667).IsEmpty()); // the port is part of the key

    // An empty login removes the record and leaves the others.
    ASSERT_TRUE(logins.Store("irc.example.net", 6697, {}));
    // reread was built before this Store yet sees the removal, so Find goes to the file on each
    // call.
    EXPECT_TRUE(reread.Find("irc.example.net", 6697).IsEmpty());
    // Only the emptied record goes; the pin under port 7000 for the same host is still found.
    EXPECT_EQ(reread.Find("irc.example.net", 7000).pin, pin);
    // The removed password is gone from the file's bytes, not merely hidden from Find.
    EXPECT_FALSE(folder.Read("logins.ini").contains("s3cret"));
}

TEST(ServerLogins, FilesWithoutTheRecordOrWithStrayLinesLoad) {
    TempProgramFolder folder;
    const TServerLogins logins(folder.Path());
    // With no logins.ini at all, Find gives an empty login rather than failing.
    EXPECT_TRUE(logins.Find("irc.example.net", 6697).IsEmpty()); // no file at all

    // Lines before any section, lines with no '=', and unknown keys are skipped. A section with no
    // keys gives an empty login, a bare LF line end is read, and the last line needs no line end.
    folder.Write("logins.ini", "Account=before any section\r\n"
                               "[irc.a.net:6697]\r\n"
                               "no equals sign\r\n"
                               "Unknown=x\r\n"
                               "Account=alice\r\n"
                               "[irc.b.net:6667]\r\n"
                               "[irc.c.net:6697]\n"
                               "Fingerprint=AA:BB");
    // Only Account was set for irc.a.net, so every other field of the login is empty.
    EXPECT_EQ(logins.Find("irc.a.net", 6697), (ServerLogin{"alice", "", "", ""}));
    EXPECT_TRUE(logins.Find("irc.b.net", 6667).IsEmpty());
    EXPECT_EQ(logins.Find("irc.c.net", 6697).pin, "AA:BB");
    EXPECT_TRUE(logins.Find("irc.d.net", 6697).IsEmpty());
}

TEST(ServerLogins, FilesThatHoldPasswordsAreReadableByTheirOwnerOnly) {
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    // Files an older version wrote readable by everyone become private at the next write.
    folder.Write("config.ini", "DefaultNickname=alice\r\n");
    // config.ini starts readable by group and others, so the check below shows a save narrows an
    // existing mode rather than keeping it.
    ASSERT_TRUE(QFile::setPermissions(folder.FilePath("config.ini"), kOwnerOnly |
                                                                         QFileDevice::ReadGroup |
                                                                         QFileDevice::ReadOther));

    TServerLogins logins(folder.Path());
    ASSERT_TRUE(logins.Store("irc.a.net", 6697, {"alice", "secret", "", ""}));
    ASSERT_TRUE(TSettings().SaveFile(folder.FilePath("config.ini")));
    TServerListFiles lists(folder.Path(), dialogs);
    // The entry is written with the port's '+' kept, as the read of faves.ini below confirms.
    ASSERT_TRUE(
        lists.AddServerEntry(ServerListKind::Favorites, {"irc.a.net", "+6697", "", ""}).saved);

    // Three writers made these files, and each must leave only owner read and write.
    for (const char* name : {"logins.ini", "config.ini", "faves.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ModeOf(folder.FilePath(name)), kOwnerOnly);
    }
    EXPECT_EQ(folder.Read("faves.ini"), "irc.a.net +6697 -- --\r\n");
}

} // namespace
