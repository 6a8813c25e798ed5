// Files written by an office suite read right, and our files open there with the same text and
// colours. The second part runs only where `soffice` is installed.

#include "RichText.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace richtext {
namespace {

using test::ColourOf;
using test::Lines;
using test::RunsOf;

// The run holding `text`, with its attributes.
std::optional<RunFormat> FormatOf(const QTextDocument& doc, const QString& text) {
    // Returns the first run in line order whose text contains the search string. A search text
    // must therefore not also occur in an earlier run.
    for (int line = 0; line < LineCount(doc); ++line) {
        for (const test::SeenRun& run : RunsOf(doc, line)) {
            if (run.text.contains(text)) {
                return run.format;
            }
        }
    }
    // The callers' value() throws on nullopt, so a missing run fails the test.
    return std::nullopt;
}

// The file sets colours, bold, italic and underline, accented letters, a euro sign, a dash and
// curly quotes.
TEST(OfficeFiles, ColouredBoldAndAccentedText) {
    QTextDocument doc;
    Load(doc, test::ReadData("libreoffice/coloured.rtf"));
    EXPECT_EQ(Lines(doc), (QStringList{"Red line", "Plain bold and italic and underlined",
                                       "Blue caf\u00e9 green na\u00efve",
                                       "Price: 5 \u20ac \u2014 \u201cquoted\u201d"}));
    EXPECT_EQ(ColourOf(doc, "Red line"), QColor(255, 0, 0));
    EXPECT_EQ(ColourOf(doc, "Blue caf\u00e9"), QColor(0, 0, 255));
    EXPECT_EQ(ColourOf(doc, "green na\u00efve"), QColor(0, 128, 0));
    // A run with no colour set reads back as an invalid QColor.
    EXPECT_EQ(ColourOf(doc, "Price"), QColor()); // the automatic colour

    const RunFormat plain = FormatOf(doc, "Plain").value();
    EXPECT_EQ(plain.family, "DejaVu Serif"); // the file's default font
    // RTF sizes are in half points, so 24 is a 12 point font.
    EXPECT_EQ(plain.halfPoints, 24);
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline);
    EXPECT_TRUE(FormatOf(doc, "bold").value().bold);
    EXPECT_TRUE(FormatOf(doc, "italic").value().italic);
    EXPECT_TRUE(FormatOf(doc, "underlined").value().underline);
}

// A hyperlink contributes only its shown text to the line, yet keeps the link's colour and
// underline.
TEST(OfficeFiles, OtherScriptsAndLinks) {
    QTextDocument doc;
    Load(doc, test::ReadData("libreoffice/scripts.rtf"));
    EXPECT_EQ(Lines(doc), (QStringList{"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440",
                                       "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac and "
                                       "\u010ce\u0161tina \u017d\u0160",
                                       "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
                                       "Link: example site end"}));
    EXPECT_EQ(ColourOf(doc, "\u041f\u0440\u0438\u0432\u0435\u0442"), QColor(128, 0, 128));
    EXPECT_EQ(ColourOf(doc, "example site"), QColor(0, 0, 128));
    EXPECT_TRUE(FormatOf(doc, "example site").value().underline);
}

// A paragraph mark followed by a section mark must give one line break, not an extra empty line.
TEST(OfficeFiles, SectionsEndOneLineEach) {
    // Each section ends with a paragraph mark followed by a section mark.
    QTextDocument doc;
    Load(doc, test::ReadData("libreoffice/sections.rtf"));
    EXPECT_EQ(Lines(doc), (QStringList{"First section line one", "First section line two",
                                       "Second section line", "Third section line"}));
}

// Runs the office suite headless on a private profile, so that it never meets a running one.
class OfficeSuite : public testing::Test {
protected:
    // GTEST_SKIP in SetUp skips the test body, so these tests pass quietly where the suite is
    // absent.
    void SetUp() override {
        soffice_ = QStandardPaths::findExecutable("soffice");
        if (soffice_.isEmpty()) {
            GTEST_SKIP() << "soffice is not installed";
        }
        ASSERT_TRUE(dir_.isValid());
    }

    // Converts `file` in the temporary folder with `filter`; returns the converted file.
    QByteArray Convert(const QString& file, const QString& extension, const QString& filter) {
        // Output goes to a subfolder named after the extension, because converting "ours.rtf" to
        // rtf would otherwise write over its own input.
        const QString out = dir_.filePath(extension);
        QDir().mkpath(out);
        QProcess office;
        // Merging stderr into stdout lets one readAll report whatever the suite printed when no
        // output file appears.
        office.setProcessChannelMode(QProcess::MergedChannels);
        office.start(soffice_,
                     {"-env:UserInstallation=file://" + dir_.filePath("profile"), "--headless",
                      "--norestore", "--convert-to", filter, "--outdir", out, dir_.filePath(file)});
        // The wait is 300000 ms, or five minutes. On a timeout the process is killed and waited
        // for again before the test fails with empty bytes.
        if (!office.waitForFinished(300000)) {
            office.kill();
            office.waitForFinished();
            ADD_FAILURE() << "soffice did not finish";
            return {};
        }
        // The suite names its output after the input's complete base name plus the new extension,
        // so "plain.txt" converted to txt becomes "txt/plain.txt".
        QFile converted(out + "/" + QFileInfo(file).completeBaseName() + "." + extension);
        if (!converted.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no converted file; soffice said: " << office.readAll().toStdString();
            return {};
        }
        return converted.readAll();
    }

    QString soffice_;
    QTemporaryDir dir_;
};

TEST_F(OfficeSuite, OpensOurFileWithTheSameTextAndColours) {
    QTextDocument doc;
    doc.setDefaultFont(QFont("DejaVu Sans Mono", 10));
    // The last piece holds braces, backslashes, a literal "\par" and a character outside the Basic
    // Multilingual Plane, all of which RTF output must escape.
    AppendLine(doc, {Piece{"<", QColor(0, 0, 255)}, Piece{"bob", QColor(0, 128, 0)},
                     Piece{"> ", QColor(0, 0, 255)},
                     Piece{"caf\u00e9 5 \u20ac {braces} \\back\\slash \\par \U0001F600",
                           QColor(0, 128, 0)}});
    AppendLine(doc, "* ann waves \u041f\u0440\u0438\u0432\u0435\u0442 \u65e5\u672c",
               QColor(255, 0, 255));
    // An empty line and a line in the automatic colour check that neither is lost or recoloured by
    // the suite.
    AppendLine(doc, "", QColor());
    AppendLine(doc, "notice in the automatic colour", QColor());
    AppendLine(doc, "last line", QColor(128, 0, 0));
    QString error;
    ASSERT_TRUE(SaveRtfFile(doc, dir_.filePath("ours.rtf"), &error)) << error.toStdString();

    // The text as the suite reads it, from our RTF and from our plain text.
    ASSERT_TRUE(SavePlainTextFile(doc, dir_.filePath("plain.txt"), &error)) << error.toStdString();
    // Both our RTF and our plain text must read as the same text in the suite.
    for (const QString file : {"ours.rtf", "plain.txt"}) {
        const QByteArray text = Convert(file, "txt", "txt:Text (encoded):UTF8");
        QString plain = QString::fromUtf8(text);
        // The byte order mark and Windows line ends are dropped. The suite also ends the last line
        // with a newline, so one is added to the expected text.
        plain.remove(QChar(0xFEFF));
        plain.replace("\r\n", "\n");
        EXPECT_EQ(plain, PlainText(doc) + "\n") << file.toStdString();
    }

    // The colours and fonts as the suite reads them, written out again as RTF.
    QTextDocument back;
    back.setDefaultFont(doc.defaultFont());
    Load(back, Convert("ours.rtf", "rtf", "rtf:Rich Text Format"));
    EXPECT_EQ(Lines(back), Lines(doc));
    EXPECT_EQ(ColourOf(back, "<"), QColor(0, 0, 255));
    EXPECT_EQ(ColourOf(back, "bob"), QColor(0, 128, 0));
    EXPECT_EQ(ColourOf(back, "caf\u00e9 5"), QColor(0, 128, 0));
    EXPECT_EQ(ColourOf(back, "* ann waves"), QColor(255, 0, 255));
    EXPECT_EQ(ColourOf(back, "last line"), QColor(128, 0, 0));
    const std::optional<QColor> automatic = ColourOf(back, "notice");
    ASSERT_TRUE(automatic.has_value());
    // The suite may write the automatic colour back as explicit black, so either form is accepted.
    EXPECT_TRUE(!automatic->isValid() || *automatic == QColor(0, 0, 0));
    const RunFormat format = FormatOf(back, "bob").value();
    EXPECT_EQ(format.family, "DejaVu Sans Mono");
    // 20 half points is the 10 point font set on the document.
    EXPECT_EQ(format.halfPoints, 20);
}

} // namespace
} // namespace richtext
