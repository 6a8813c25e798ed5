/*
 * Builds documents with CharFormatFor and AppendLine, writes them with WriteRtf, and checks both
 * the exact bytes and what Load reads back. Runs are compared through RunsOf, which resolves each
 * fragment against its own document's default font. So a round trip into a document with another
 * default font must still show equal runs. Further tests pin down byte-for-byte repeatability, the
 * header and tables, escaping of text and font names, and the empty cases.
 */
#include "RichText.h"
#include "TestSupport.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace richtext {
namespace {

using test::Lines;
using test::RunsOf;

QFont PaneFont() {
    QFont font("Courier New");
    font.setPointSize(10);
    return font;
}

// The format is built relative to the document's default font, the same base RunsOf resolves
// against. So the run's attributes read back unchanged whatever that font is.
void AppendRun(QTextCursor& cursor, const QString& text, const RunFormat& run) {
    cursor.insertText(text, CharFormatFor(run, cursor.document()->defaultFont()));
}

// The default, an invalid QColor, means the automatic colour.
RunFormat Run(const QString& family, int halfPoints, QColor colour = {}) {
    RunFormat run;
    run.family = family;
    run.halfPoints = halfPoints;
    run.colour = colour;
    return run;
}

// A document like the welcome text: several fonts, sizes and styles, besides log lines.
void FillRichDocument(QTextDocument& doc) {
    QTextCursor cursor(&doc);
    RunFormat title = Run("DejaVu Serif", 36, QColor(128, 0, 128));
    title.bold = true;
    AppendRun(cursor, "Welcome", title);
    RunFormat italic = Run("DejaVu Sans", 20);
    italic.italic = true;
    italic.underline = true;
    AppendRun(cursor, " to the ", italic);
    RunFormat struck = Run(doc.defaultFont().family(), 21, Qt::red);
    struck.strikeOut = true;
    AppendRun(cursor, "client", struck);
    cursor.insertBlock();
    AppendRun(cursor, "", Run("DejaVu Sans", 24)); // an empty line in between
    cursor.insertBlock();
    AppendRun(cursor, "plain line", Run(doc.defaultFont().family(), 20));
    // This line has several coloured pieces and text beyond Latin-1, including a character outside
    // the BMP that must be written as two UTF-16 units.
    AppendLine(doc, {Piece{"<", QColor(0, 0, 255)}, Piece{"bob", QColor(0, 128, 0)},
                     Piece{"> ", QColor(0, 0, 255)}, Piece{"héllo € 😀", QColor(0, 128, 0)}});
    AppendLine(doc, "* bob waves", QColor(255, 0, 255));
    AppendLine(doc, "automatic colour", QColor());
    AppendLine(doc, "", QColor(1, 2, 3)); // an empty last line
}

TEST(RtfWriter, RoundTripKeepsLinesColoursFontsSizesAndStyles) {
    // The runs must read back equal whether or not the base font is bold.
    for (const bool boldDefault : {false, true}) {
        SCOPED_TRACE(boldDefault ? "bold default font" : "regular default font");
        QTextDocument doc;
        QFont font = PaneFont();
        font.setBold(boldDefault);
        doc.setDefaultFont(font);
        FillRichDocument(doc);

        const QByteArray rtf = WriteRtf(doc);
        // Read into a document of the same font, then of another: the runs look the same.
        QTextDocument same;
        same.setDefaultFont(font);
        Load(same, rtf);
        QTextDocument other;
        const QFont otherFont("DejaVu Sans Mono", 15);
        other.setDefaultFont(otherFont);
        Load(other, rtf);
        EXPECT_EQ(same.defaultFont(), font); // loading keeps the pane's own font
        EXPECT_EQ(other.defaultFont(), otherFont);
        for (const QTextDocument* read : {&same, &other}) {
            ASSERT_EQ(Lines(*read), Lines(doc));
            for (int line = 0; line < LineCount(doc); ++line) {
                SCOPED_TRACE(line);
                EXPECT_EQ(RunsOf(*read, line), RunsOf(doc, line));
            }
        }
        // Writing the reread document yields the original bytes, so repeated round trips do not
        // drift.
        EXPECT_EQ(WriteRtf(same), rtf);
    }
}

TEST(RtfWriter, SameDocumentGivesSameBytes) {
    QTextDocument a;
    QTextDocument b;
    for (QTextDocument* doc : {&a, &b}) {
        doc->setDefaultFont(PaneFont());
        FillRichDocument(*doc);
    }
    // Two writes of one document must match, and so must writes of two documents built the same
    // way.
    EXPECT_EQ(WriteRtf(a), WriteRtf(a));
    EXPECT_EQ(WriteRtf(a), WriteRtf(b));
}

TEST(RtfWriter, EmptyDocumentAndSingleEmptyLineSurvive) {
    QTextDocument empty;
    QTextDocument read;
    // An empty document reads back as zero lines and a single empty line as one, so the writer
    // must keep the two apart.
    Load(read, WriteRtf(empty));
    EXPECT_EQ(LineCount(read), 0);

    QTextDocument oneEmpty;
    AppendLine(oneEmpty, "", QColor());
    Load(read, WriteRtf(oneEmpty));
    EXPECT_EQ(Lines(read), QStringList{""});
}

TEST(RtfWriter, TablesHoldTheDefaultFontAndOnlyTheColoursUsed) {
    QTextDocument doc;
    doc.setDefaultFont(PaneFont());
    AppendLine(doc, "a", QColor(0, 0, 255));
    AppendLine(doc, "b", QColor());
    AppendLine(doc, "c", QColor(0, 0, 255));
    AppendLine(doc, "d", QColor(10, 20, 30));
    const QByteArray rtf = WriteRtf(doc);
    // Colours enter the table once each, in order of first use. Automatic text uses \cf0, the
    // empty first entry: blue is 1 for a and c, and 10,20,30 is 2. \fs20 is the 10-point pane font
    // in half-points.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}"));
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red0\\green0\\blue255;\\red10\\green20\\blue30;}"));
    EXPECT_TRUE(rtf.contains("\\fs20"));
    EXPECT_TRUE(rtf.contains("\\cf1 a\\par\n\\cf0 b\\par\n\\cf1 c\\par\n\\cf2 d\\par\n"))
        << rtf.toStdString();
}

// Each text becomes exactly this RTF, and reads back unchanged.
TEST(RtfWriter, TextFromTheServerNeverBecomesMarkup) {
    struct Case {
        QString text;
        QByteArray rtf;
    };
    const Case cases[] = {
        {"a\\b{c}", "a\\\\b\\{c\\}"},
        {"\\par}{\\rtf1 x", "\\\\par\\}\\{\\\\rtf1 x"},
        {QString("\x02"
                 "bold\x03"
                 "4,1red\x0f\x1f\x7f"),
         "\\'02bold\\'034,1red\\'0f\\'1f\\'7f"},
        {"tab\there", "tab\\tab here"},
        {"caf\u00e9 5", "caf\\u233\\'3f 5"},
        {"\u00e95", "\\u233\\'3f5"},
        {"\u20ac", "\\u8364\\'3f"},
        {"\u4e2d\u6587", "\\u20013\\'3f\\u25991\\'3f"},
        {"\uffff", "\\u-1\\'3f"},
        {"\U0001F600", "\\u-10179\\'3f\\u-8704\\'3f"},
        {"? after", "? after"},
        {"\u00e9?", "\\u233\\'3f?"},
        {"  spaced  ", "  spaced  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QTextDocument doc;
        AppendLine(doc, c.text, QColor(0, 0, 255));
        AppendLine(doc, "next", QColor(0, 0, 255));
        const QByteArray rtf = WriteRtf(doc);
        // Both lines share one colour, so no \cf precedes "next".
        EXPECT_TRUE(rtf.contains("\\cf1 " + c.rtf + "\\par\nnext\\par\n}")) << rtf.toStdString();
        // Only printable ASCII and newlines may appear in the output.
        for (const char byte : rtf) {
            ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << int(byte);
        }
        QTextDocument read;
        Load(read, rtf);
        EXPECT_EQ(Lines(read), (QStringList{c.text, "next"}));
        // Each text must read back as a single run, not split where escapes were written.
        EXPECT_EQ(RunsOf(read, 0).size(), 1);
    }
}

TEST(RtfWriter, FontNamesAreEscaped) {
    QTextDocument doc;
    // The name holds every kind of character that needs escaping in a font table entry: braces,
    // the semicolon that ends an entry, a backslash and a non-ASCII letter.
    doc.setDefaultFont(QFont("Odd}{Font;\\Name\u00e9"));
    AppendLine(doc, "x", QColor());
    const QByteArray rtf = WriteRtf(doc);
    EXPECT_TRUE(rtf.contains("{\\f0\\fnil\\fcharset0 Odd\\}\\{Font\\'3b\\\\Name\\u233\\'3f;}"))
        << rtf.toStdString();
    QTextDocument read;
    Load(read, rtf);
    EXPECT_EQ(RunsOf(read, 0)[0].format.family, "Odd}{Font;\\Name\u00e9");
}

} // namespace
} // namespace richtext
