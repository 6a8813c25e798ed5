/*
 * Tests the server-list code at three levels: one line turned into a ServerEntry and back, the
 * servers.ini and faves.ini files read and rewritten in a temporary program folder, and a list
 * kept sorted on insert. TServerListFiles is built over a folder path and a ScriptedDialogs, which
 * records the messages the code would show, so a test can check both the bytes saved and what the
 * user would be told. The list calls act on what the file holds when they are called. That is why
 * tests can write bytes straight into the folder between calls and then read the file back.
 */
#include "ServerList.h"

#include "ScriptedDialogs.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

// gtest calls this overload to print a ServerEntry when an EXPECT_EQ on entries fails, showing the
// four fields between bars instead of the object's raw bytes.
void PrintTo(const ServerEntry& e, std::ostream* os) {
    *os << '[' << e.host.toStdString() << '|' << e.port.toStdString() << '|'
        << e.channel.toStdString() << '|' << e.description.toStdString() << ']';
}

namespace {

using testsupport::ScriptedDialogs;
using testsupport::TempProgramFolder;

// The line is split at single spaces into host, port and channel, with the rest as description;
// two spaces in a row leave an empty field. A line with fewer pieces puts its last piece in
// description, so 'irc.a.net 6667' gives host 'irc.a.net', an empty port and description '6667'.
// The '--' marks come back as '--', not as empty.
TEST(ServerLine, ParsesFieldsAtSingleSpaces) {
    struct Case {
        const char* line;
        ServerEntry entry;
    };
    const Case cases[] = {
        {"irc.a.net 6667 #fish good fish", {"irc.a.net", "6667", "#fish", "good fish"}},
        {"irc.a.net  #fish good fish", {"irc.a.net", "", "#fish", "good fish"}},
        {"nospaces\t", {"", "", "", "nospaces"}},
        {" lead", {"", "", "", "lead"}},
        {"irc.a.net 6667 -- --", {"irc.a.net", "6667", "--", "--"}},
        {"irc.a.net 6667", {"irc.a.net", "", "", "6667"}},
        {"", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseServerLine(c.line), c.entry);
    }
}

// FormatServerLine trims each field and joins them with single spaces. An empty channel or
// description becomes '--', and so does a channel without a leading '#', as the 'fish' row shows.
TEST(ServerLine, FormatsWithNoneMarks) {
    EXPECT_EQ(FormatServerLine({" irc.a.net ", " 6667 ", "", ""}), "irc.a.net 6667 -- --");
    EXPECT_EQ(FormatServerLine({"irc.a.net", "6667", "fish", " nice "}), "irc.a.net 6667 -- nice");
    EXPECT_EQ(FormatServerLine({"irc.a.net", "6667", " #fish ", "x"}), "irc.a.net 6667 #fish x");
}

// Each row writes servers.ini raw and compares the loaded list. The lists come back sorted rather
// than in file order, so 'c', 'b', 'a', 'd' loads as a, b, c, d.
TEST(ServerListFile, ReadsEveryLineEndAndEncoding) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    // A little-endian byte-order mark, then two lines. The expected list keeps the trailing space
    // of 'b ', so loading does not trim lines.
    const QByteArray utf16le = QByteArray("\xFF\xFE", 2) + QByteArray("b\0 \0\r\0\n\0a\0", 10);
    // Without a byte-order mark, bytes that are not valid UTF-8 are read as Windows-1252 and must
    // equal the text given in UTF-8. Lines that differ only in case keep the first one read.
    const Case cases[] = {
        {"CR LF, LF, CR, last line open", "c\r\nb\na\rd", {"a", "b", "c", "d"}},
        {"final line end adds no line", "a\r\n", {"a"}},
        {"UTF-8 BOM",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         {QString::fromUtf8("caf\xC3\xA9")}},
        {"UTF-16 BOM", utf16le, {"a", "b "}},
        {"Windows-1252 without BOM",
         "caf\xE9 \x80",
         {QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")}},
        {"case duplicates keep the first", "Irc.A.net\nirc.a.NET\nB", {"B", "Irc.A.net"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder and dialogs per row, so no file or message carries over between
        // encodings.
        TempProgramFolder folder;
        ScriptedDialogs dialogs;
        folder.Write("servers.ini", c.bytes);
        EXPECT_EQ(TServerListFiles(folder.Path(), dialogs).LoadServerList(ServerListKind::Servers),
                  c.lines);
    }
}

// Fills faves.ini with arbitrary bytes, a 100000-character line and a trailing two-byte sequence.
// Loading must still give lines, parsing each must finish, and the long line must survive whole.
TEST(ServerListFile, HostileFilesLoadWithoutHarm) {
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    QByteArray binary;
    // 37 is odd, so i * 37 wrapped to a byte runs through all 256 values in each block of 256. The
    // 4096 bytes therefore include every byte value, line ends and control bytes among them.
    for (int i = 0; i < 4096; ++i)
        binary += char(i * 37);
    folder.Write("faves.ini",
                 binary + "\n" + QByteArray(100000, 'x') + "\n" + QByteArray("\xFE\xFF", 2));
    TServerListFiles files(folder.Path(), dialogs);
    const QStringList list = files.LoadServerList(ServerListKind::Favorites);
    ASSERT_FALSE(list.isEmpty());
    for (const QString& line : list)
        (void)ParseServerLine(line);
    EXPECT_TRUE(list.contains(QString(100000, 'x')));
    // A line with no spaces is all description, so the 100000 characters stay one field.
    EXPECT_EQ(ParseServerLine(QString(100000, 'x')).description, QString(100000, 'x'));
}

// Loading a missing file gives an empty list without creating the file. The first add then writes
// it as one CRLF-ended line with '--' for the empty fields.
TEST(ServerListFile, AddCreatesSortsAndRefusesExactDuplicates) {
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    TServerListFiles files(folder.Path(), dialogs);
    EXPECT_TRUE(files.LoadServerList(ServerListKind::Favorites).isEmpty());
    EXPECT_FALSE(folder.Exists("faves.ini"));

    auto added = files.AddServerEntry(ServerListKind::Favorites, {"irc.b.net", "6667", "", ""});
    EXPECT_TRUE(added.changed);
    EXPECT_EQ(folder.Read("faves.ini"), "irc.b.net 6667 -- --\r\n");

    // Rewriting the file by hand puts an exact duplicate in place. The next add must report no
    // change and leave every byte as it was.
    folder.Write("faves.ini", "irc.b.net 6667 -- --\r\nIrc.A.net 7000 #x About A\r\n");
    const QByteArray before = folder.Read("faves.ini");
    added = files.AddServerEntry(ServerListKind::Favorites, {"irc.b.net", "6667", "", ""});
    EXPECT_FALSE(added.changed);
    EXPECT_EQ(folder.Read("faves.ini"), before);

    // Equal but for case: reported as added, yet the line already present stays alone.
    added = files.AddServerEntry(ServerListKind::Favorites, {"IRC.B.NET", "6667", "", ""});
    EXPECT_TRUE(added.changed);
    // The case-only duplicate still rewrites the file sorted without regard to case, so
    // 'Irc.A.net' now comes first. It keeps the spelling already present and adds no second line.
    EXPECT_EQ(added.list, QStringList({"Irc.A.net 7000 #x About A", "irc.b.net 6667 -- --"}));
    EXPECT_EQ(folder.Read("faves.ini"), "Irc.A.net 7000 #x About A\r\nirc.b.net 6667 -- --\r\n");
    // Adding without a write failure shows the user nothing.
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

// Delete takes the row as parsed, '--' marks included, and removes its line. A second delete finds
// nothing, reports no change and leaves the bytes alone.
TEST(ServerListFile, DeleteRemovesTheRowsLineOrNothing) {
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    TServerListFiles files(folder.Path(), dialogs);
    folder.Write("servers.ini", "irc.b.net 6667 -- --\r\nirc.a.net 6667 #x about a\r\n");
    auto deleted =
        files.DeleteServerEntry(ServerListKind::Servers, {"irc.b.net", "6667", "--", "--"});
    EXPECT_TRUE(deleted.changed);
    EXPECT_EQ(folder.Read("servers.ini"), "irc.a.net 6667 #x about a\r\n");

    const QByteArray before = folder.Read("servers.ini");
    deleted = files.DeleteServerEntry(ServerListKind::Servers, {"irc.b.net", "6667", "--", "--"});
    EXPECT_FALSE(deleted.changed);
    EXPECT_EQ(folder.Read("servers.ini"), before);
}

TEST(ServerListFile, FailedWriteTellsTheUserAndKeepsTheOldFile) {
    TempProgramFolder folder;
    ScriptedDialogs dialogs;
    // A folder standing where the file should be makes every write fail, even for root.
    ASSERT_TRUE(QDir(folder.Path()).mkdir("faves.ini"));
    TServerListFiles files(folder.Path(), dialogs);
    const auto added =
        files.AddServerEntry(ServerListKind::Favorites, {"irc.a.net", "6667", "", ""});
    // saved is reported apart from changed and is false here because the write failed.
    EXPECT_FALSE(added.saved);
    // The list given back is what the file still holds, without the entry.
    EXPECT_TRUE(added.list.isEmpty());
    // Exactly one message is shown, and it names the full path that could not be written.
    EXPECT_EQ(dialogs.Messages(), QStringList{"Error Saving " + folder.FilePath("faves.ini")});
}

// InsertSortedLine keeps ASCII letters in alphabetical order whatever their case. 'Bravo' lands
// between 'alpha' and 'Charlie', where a plain code-point order would put every capitalised line
// first.
TEST(ServerListFile, AsciiLettersSortAlphabeticallyWhateverTheirCase) {
    QStringList list;
    for (const char* line : {"delta", "Bravo", "alpha", "Charlie", "echo"})
        InsertSortedLine(list, line);
    EXPECT_EQ(list, QStringList({"alpha", "Bravo", "Charlie", "delta", "echo"}));
}

} // namespace
