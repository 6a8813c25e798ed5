/*
 * Checks reading and writing of text documents through the RichText functions. Load decodes raw
 * bytes as UTF-8 or, after a byte-order mark, UTF-16; a line that is not valid UTF-8 falls back to
 * Windows-1252, and the result holds plain lines in the document's default font. SaveRtfFile,
 * SavePlainTextFile and LoadFile write and read files whose contents the tests compare byte for
 * byte. On failure they return false, fill an error string when one is given, and leave the
 * document or the existing file as it was. ReplaceFileBytes writes through a temporary file beside
 * the target, and no temporary file is left behind.
 */
#include "RichText.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace richtext {
namespace {

using test::Lines;
using test::RunsOf;

// The document starts with a red "replaced" line in a bold default font, so Load must replace what
// is there rather than append, and must drop the colour.
TEST(PlainTextLoad, DecodesAndSplitsLines) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    // In the stray-byte case only the second line is read as Windows-1252, while the lines around
    // it stay UTF-8; truncated UTF-8 at the end of the file, by contrast, sends the whole text
    // down the fallback.
    const Case cases[] = {
        {"UTF-8 without mark", "caf\xc3\xa9\n\xe2\x82\xac", {"caf\u00e9", "\u20ac"}},
        {"UTF-8 with mark",
         "\xef\xbb\xbf"
         "caf\xc3\xa9",
         {"caf\u00e9"}},
        {"UTF-16LE with mark",
         QByteArray("\xff\xfe"
                    "a\0\xe9\0\n\0b\0",
                    10),
         {"a\u00e9", "b"}},
        {"UTF-16BE with mark", QByteArray("\xfe\xff\0a\0\xe9\0\r\0\n\0b", 14), {"a\u00e9", "b"}},
        {"Windows-1252 when not UTF-8",
         "caf\xe9 \x80\r\n\x93q\x94",
         {"caf\u00e9 \u20ac", "\u201cq\u201d"}},
        {"truncated UTF-8 is Windows-1252", "ab\xc3", {"ab\u00c3"}},
        {"a stray byte costs only its own line",
         "caf\xc3\xa9\n\x80 5\xe9\r\n\xe2\x82\xac\rna\xc3\xafve",
         {"caf\u00e9", "\u20ac 5\u00e9", "\u20ac", "na\u00efve"}},
        {"line ends of every kind", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"final line feed adds no line", "a\nb\n", {"a", "b"}},
        {"blank lines count", "\n\nx\n\n", {"", "", "x", ""}},
        {"empty file", "", {}},
        {"almost RTF", " {\\rtf1 x}", {" {\\rtf1 x}"}},
        {"braces and backslashes are text", "{\\b bold}", {"{\\b bold}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QFont font("DejaVu Sans", 9);
        font.setBold(true);
        doc.setDefaultFont(font);
        AppendLine(doc, "replaced", Qt::red);
        Load(doc, c.bytes);
        EXPECT_EQ(Lines(doc), c.lines);
        // No colour and no font of its own: the document's default font shows.
        for (int line = 0; line < LineCount(doc); ++line) {
            for (const test::SeenRun& run : RunsOf(doc, line)) {
                EXPECT_EQ(run.format, FormatOfFont(font));
            }
        }
    }
}

// Each test gets its own temporary folder, removed when the test ends.
class FilesTest : public testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Gives "<unreadable>" rather than empty bytes, so a missing file cannot pass as an empty one.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir_;
};

TEST_F(FilesTest, RtfAndPlainTextFilesReadBack) {
    QTextDocument doc;
    doc.setDefaultFont(QFont("DejaVu Sans", 11));
    AppendLine(doc, {Piece{"<", QColor(0, 0, 255)}, Piece{"ann> h\u00e9 \u20ac", QColor(9, 8, 7)}});
    AppendLine(doc, "", QColor());

    QString error;
    // The RTF file is named .txt, so LoadFile must recognise RTF by its content: read back, the
    // first line keeps its two colours.
    ASSERT_TRUE(SaveRtfFile(doc, Path("#room.txt"), &error)) << error.toStdString();
    EXPECT_EQ(Contents(Path("#room.txt")), WriteRtf(doc));
    QTextDocument read;
    read.setDefaultFont(doc.defaultFont());
    ASSERT_TRUE(LoadFile(read, Path("#room.txt"), &error));
    EXPECT_EQ(Lines(read), Lines(doc));
    EXPECT_EQ(RunsOf(read, 0), RunsOf(doc, 0));

    ASSERT_TRUE(SavePlainTextFile(doc, Path("saved.txt"), &error));
    // Plain text is UTF-8 with a line feed after every line, so the empty second line gives
    // "\n\n".
    EXPECT_EQ(Contents(Path("saved.txt")), "<ann> h\xc3\xa9 \xe2\x82\xac\n\n");
    ASSERT_TRUE(LoadFile(read, Path("saved.txt"), &error));
    EXPECT_EQ(Lines(read), Lines(doc));

    QTextDocument empty;
    ASSERT_TRUE(SavePlainTextFile(empty, Path("empty.txt"), &error));
    // A document with no lines saves as a file of zero bytes.
    EXPECT_EQ(Contents(Path("empty.txt")), "");
}

TEST_F(FilesTest, FailuresLeaveDocumentAloneAndSayWhy) {
    QTextDocument doc;
    AppendLine(doc, "kept", Qt::red);
    QString error;
    EXPECT_FALSE(LoadFile(doc, Path("missing.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Lines(doc), QStringList{"kept"});
    // The error pointer may be left out; a folder still fails to load and leaves the document as
    // it was.
    EXPECT_FALSE(LoadFile(doc, dir_.path())); // a folder: no error string asked for
    EXPECT_EQ(Lines(doc), QStringList{"kept"});

    error.clear();
    // A save into a folder that does not exist fails with a reason.
    EXPECT_FALSE(SaveRtfFile(doc, Path("no-such-folder/log.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FilesTest, FailedSaveLeavesOldFileWhole) {
    QTextDocument doc;
    AppendLine(doc, "new", Qt::red);
    QString error;
    // The name is as long as a name may be, so the save's temporary file beside it cannot be
    // created, whatever the rights of the user running the test.
    const QString path = Path(QString(250, 'f') + ".txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old content\n");
    }
    EXPECT_FALSE(SavePlainTextFile(doc, path, &error));
    EXPECT_FALSE(error.isEmpty());
    // The old bytes survive the failed save.
    EXPECT_EQ(Contents(path), "old content\n");
    error.clear();
    // ReplaceFileBytes also needs a temporary file beside the target, so it fails the same way and
    // leaves the old bytes in place.
    EXPECT_FALSE(ReplaceFileBytes("new", path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Contents(path), "old content\n");
}

TEST_F(FilesTest, AReplacementIsWholeAndLeavesNoTemporaryFile) {
    QString error;
    ASSERT_TRUE(ReplaceFileBytes("first", Path("log.txt"), &error)) << error.toStdString();
    ASSERT_TRUE(ReplaceFileBytes("second", Path("log.txt"), &error)) << error.toStdString();
    // The second replacement overwrites the first completely.
    EXPECT_EQ(Contents(Path("log.txt")), "second");
    // A folder in the way is not replaced, and no temporary file stays behind.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("taken.txt"));
    EXPECT_FALSE(ReplaceFileBytes("x", Path("taken.txt"), &error));
    // Hidden files are listed too, so a leftover temporary file of either kind would show up here.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.txt"});
}

} // namespace
} // namespace richtext
