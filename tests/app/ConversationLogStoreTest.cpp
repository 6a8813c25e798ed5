/*
 * Tests how the conversation log store turns a conversation name into a file in the program
 * folder, and which files it writes, moves and deletes there. Each test works in its own
 * TempProgramFolder. Some tests fill the folder with files of the user's or of an earlier run,
 * then drive the store and compare the folder's listing and contents afterwards. The parameterised
 * cases feed names through ConversationLogPath and SaveLog and check the general rules, plus the
 * exact file name where a case gives one.
 */
#include "ConversationLogStore.h"
#include "QtPrinting.h"
#include "RichText.h"
#include "TempProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using testsupport::TempProgramFolder;

// One name to map to a log file; the label also names the test instance.
struct NameCase {
    const char* label;
    QString name;
    QString expectedFile; // empty: only the general rules are checked
};

// Lets gtest print a failing case by its label instead of the bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

class LogPath : public ::testing::TestWithParam<NameCase> {};

TEST_P(LogPath, StaysInsideTheProgramFolder) {
    const NameCase& c = GetParam();
    TempProgramFolder folder;
    TConversationLogStore store(folder.Path());
    const QString path = store.ConversationLogPath(c.name);
    const QFileInfo info(path);

    // The log's canonical folder must be the program folder itself, so names such as "../x" or
    // "a/b" cannot reach any other folder.
    EXPECT_EQ(QDir(info.absolutePath()).canonicalPath(), QDir(folder.Path()).canonicalPath());
    EXPECT_TRUE(path.endsWith(".txt"));
    // Measured in UTF-8 bytes, so the case of 150 copies of é, at two bytes each, is held to the
    // same bound as ASCII names.
    EXPECT_LE(info.fileName().toUtf8().size(), 204);
    if (!c.expectedFile.isEmpty()) {
        EXPECT_EQ(info.fileName(), c.expectedFile);
    }
    // The log can really be written there, and only there.
    QTextDocument doc("line");
    QString error;
    // Saving the log and then listing the folder shows that the save made exactly the one file the
    // path named.
    ASSERT_TRUE(store.SaveLog(c.name, doc, &error)) << error.toStdString();
    EXPECT_EQ(folder.Files(), QStringList{info.fileName()});
}

// The exact cases show the escaping: '/', control bytes, NUL and tab become %XX; a lone '%' stays,
// but "%2F" becomes "%252F"; "." and ".." escape fully; the empty name gives "%7E"; "ErrorLog" is
// escaped letter by letter.
INSTANTIATE_TEST_SUITE_P(
    Names, LogPath,
    ::testing::Values(NameCase{"Room", "#room", "#room.txt"}, NameCase{"Nick", "bob", "bob.txt"},
                      NameCase{"PercentKept", "50%", "50%.txt"},
                      NameCase{"ReadsAsEscaped", "a%2Fb", "a%252Fb.txt"},
                      NameCase{"ParentPath", "../x", "..%2Fx.txt"},
                      NameCase{"Slash", "a/b", "a%2Fb.txt"}, NameCase{"Dot", ".", "%2E.txt"},
                      NameCase{"DotDot", "..", "%2E%2E.txt"},
                      NameCase{"Nul", QString::fromLatin1("a\0b", 3), "a%00b.txt"},
                      NameCase{"ControlBytes",
                               QString::fromLatin1("a\x01"
                                                   "b\x1F",
                                                   4),
                               "a%01b%1F.txt"},
                      NameCase{"Tab", "a\tb", "a%09b.txt"}, NameCase{"Empty", "", "%7E.txt"},
                      NameCase{"ErrorLogLookAlike", "ErrorLog", "%45%72%72%6F%72%4C%6F%67.txt"},
                      NameCase{"LongName", QString(300, 'a'), {}},
                      NameCase{"LongNameWithSlashes", QString("../").repeated(100), {}},
                      NameCase{"LongNonAscii", QString(150, QChar(0x00E9)), {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Two names that differ only far along still get different paths, and a name equal to another
// name's escaped file name must not land on that name's path.
TEST(LogPath, NamesStayApartFromTheFileNamesOfOthers) {
    TConversationLogStore store("/tmp/x/");
    EXPECT_NE(store.ConversationLogPath(QString(300, 'a')),
              store.ConversationLogPath(QString(301, 'a')));
    // A server may name a nickname after the file name another one was given.
    for (const QString& name :
         {QString(300, 'a'), QString("a/b"), QString("ErrorLog"), QString(), QString("a\x01")}) {
        const QString fileName = TConversationLogStore::SafeFileName(name);
        EXPECT_NE(store.ConversationLogPath(fileName), store.ConversationLogPath(name))
            << name.toStdString();
    }
}

// The seeded files belong to the user or to an earlier run; only the four logs saved here may go.
TEST(LogStore, DeletesOnlyTheLogsThisRunWrote) {
    TempProgramFolder folder;
    folder.Write("notes.txt", "mine");
    folder.Write("errorlog.txt", "lower-case error log");
    folder.Write("ERRORLOG.TXT", "");
    folder.Write("ERRORLOG.OLD.TXT", "the error log's older entries");
    folder.Write("carol.txt", "a log of an earlier run is not ours");
    TConversationLogStore store(folder.Path());
    QTextDocument doc("line");
    for (const QString name : {"#a", "bob", "errorlog", "ErrorLog.Old"}) {
        ASSERT_TRUE(store.SaveLog(name, doc));
    }
    store.RecordWritten(folder.FilePath("errorlog.txt")); // never deleted, however it got here
    store.RecordWritten(folder.FilePath("gone.txt"));     // already deleted: ignored

    store.DeleteWrittenLogs();

    // The four saved logs are gone. errorlog.txt survives even though RecordWritten named it, and
    // ERRORLOG.OLD.TXT keeps its text, so saving "ErrorLog.Old" wrote elsewhere.
    EXPECT_EQ(folder.Files(), (QStringList{"ERRORLOG.OLD.TXT", "ERRORLOG.TXT", "carol.txt",
                                           "errorlog.txt", "notes.txt"}));
    EXPECT_EQ(folder.Read("ERRORLOG.OLD.TXT"), "the error log's older entries");
}

// bob.txt and bob%7Elog1.txt already exist, so bob's log takes the first free numbered name,
// bob%7Elog2.txt.
TEST(LogStore, AFileThatWasThereBeforeIsNeitherWrittenNorDeleted) {
    TempProgramFolder folder;
    folder.Write("bob.txt", "notes of my own");
    folder.Write("bob%7Elog1.txt", "a file named like a moved log");
    folder.Write("carol.txt", "another file of my own");
    TConversationLogStore store(folder.Path());
    QTextDocument doc("line");

    // The conversation's log goes to a name of its own, and keeps it for the run.
    ASSERT_TRUE(store.SaveLog("bob", doc));
    const QString bobLog = store.ConversationLogPath("bob");
    EXPECT_EQ(bobLog, folder.FilePath("bob%7Elog2.txt"));
    ASSERT_TRUE(store.SaveLog("bob", QTextDocument("second")));
    // The path chosen on the first save holds for the rest of the run, and the second save
    // overwrites that file.
    EXPECT_EQ(store.ConversationLogPath("bob"), bobLog);
    QTextDocument read;
    ASSERT_TRUE(richtext::LoadFile(read, bobLog));
    EXPECT_EQ(richtext::PlainText(read), "second");

    // A log renamed to such a name moves beside it; leaving a conversation whose log was never
    // written deletes nothing.
    ASSERT_TRUE(store.SaveLog("dave", doc));
    // carol.txt exists, so the log renamed to "carol" moves to carol%7Elog1.txt instead.
    EXPECT_TRUE(store.RenameLog("dave", "carol"));
    EXPECT_EQ(store.ConversationLogPath("carol"), folder.FilePath("carol%7Elog1.txt"));
    // A conversation never saved has no file to delete, and DeleteLog reports false.
    EXPECT_FALSE(store.DeleteLog("#quiet"));
    // The names of the moved logs are no conversation's own file name.
    for (const QString name : {"bob%7Elog2", "carol%7Elog1"}) {
        // SafeFileName escapes these names, so no conversation name can map onto a moved log's
        // file.
        EXPECT_NE(TConversationLogStore::SafeFileName(name), name);
    }

    store.DeleteWrittenLogs();
    // Only the three files from before the run remain, each with its own contents.
    EXPECT_EQ(folder.Files(), (QStringList{"bob%7Elog1.txt", "bob.txt", "carol.txt"}));
    EXPECT_EQ(folder.Read("bob.txt"), "notes of my own");
    EXPECT_EQ(folder.Read("carol.txt"), "another file of my own");
}

// As the cases set it out, a leftover has a ".txt" file's name, then a dot and six letters or
// digits, and is either empty or begins like RTF.
TEST(LogStore, RemovesOnlyTheTemporaryFilesOfInterruptedLogWrites) {
    TempProgramFolder folder;
    // What a cut-off write leaves: the start of a log, or an empty file.
    const QStringList left = {"#a.txt.Ab3xY9", "bob.txt.000000", ".txt.qwerty"};
    const QStringList kept = {"bob.txt",      "notes.txt.backup1", "x.txt.bak",
                              "x.txt.ab-cd_", "config.ini.Ab3xY9", "x.txt.Ab3xY9.txt",
                              "ERRORLOG.TXT"};
    for (const QString& name : left + kept) {
        folder.Write(name, name == ".txt.qwerty" ? "" : "{\\rtf1\\ansi first li");
    }
    // A file of the user's with such a name but other contents stays.
    folder.Write("notes.txt.backup", "my notes");
    TConversationLogStore store(folder.Path());
    // The return value is the number of files removed: the three in `left`.
    EXPECT_EQ(store.RemoveInterruptedWrites(), left.size());
    // Files() lists in sorted order, as the other expected lists assume, so the expected list is
    // sorted too.
    QStringList expected = kept + QStringList{"notes.txt.backup"};
    expected.sort();
    EXPECT_EQ(folder.Files(), expected);
}

} // namespace
