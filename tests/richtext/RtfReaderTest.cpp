/*
 * Feeds RTF byte strings through Load into a QTextDocument and checks the lines and formatted runs
 * that come out. Table-driven cases cover text extraction, code pages, Unicode escapes,
 * destinations and damaged input. One test checks fonts, colours, sizes and styles run by run. The
 * last test loads each file in the test data's regressions folder, writes it back with WriteRtf
 * and reloads it, so that a second round trip changes nothing.
 */
#include "RtfReader.h"
#include "RichText.h"
#include "TestSupport.h"

#include <QDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace richtext {
namespace {

using test::ColourOf;
using test::Lines;
using test::RunsOf;

// Each call loads into a fresh document, so no text, font or colour from an earlier case carries
// over. Only the line texts come back; formatting is not compared here.
QStringList ReadLines(const QByteArray& rtf) {
    QTextDocument doc;
    Load(doc, rtf);
    return Lines(doc);
}

// What word processors put around text, and what of it is text.
TEST(RtfReader, TextOfTheDocument) {
    // lines is the exact list that Lines returns, so an empty list means the document has no line
    // at all, which differs from {""}.
    struct Case {
        const char* name;
        QByteArray rtf;
        QStringList lines;
    };
    const Case cases[] = {
        {"paragraphs", "{\\rtf1 one\\par two\\par\n}", {"one", "two"}},
        {"section, page and column breaks end lines",
         "{\\rtf1 a\\sect b\\page c\\column d\\par}",
         {"a", "b", "c", "d"}},
        {"a section mark after a paragraph mark ends no second line",
         "{\\rtf1 a\\par \\sect\\sectd b\\par\\sect}",
         {"a", "b"}},
        {"an empty paragraph before a section mark stays",
         "{\\rtf1 a\\par\\par\\sect b}",
         {"a", "", "b"}},
        {"text after the last paragraph mark", "{\\rtf1 one\\par two}", {"one", "two"}},
        {"empty paragraphs", "{\\rtf1 \\par\\par x\\par\\par}", {"", "", "x", ""}},
        {"no text at all", "{\\rtf1\\ansi }", {}},
        {"line break and backslash-newline", "{\\rtf1 a\\line b\\\nc}", {"a", "b", "c"}},
        {"raw line feeds are layout", "{\\rtf1 a\r\nb\nc}", {"abc"}},
        {"delimiting space", "{\\rtf1 \\b  two\\b0 x\\i1y}", {" twoxy"}},
        {"tab and punctuation",
         "{\\rtf1 \\tab\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
         {"\t\u2014\u2013\u2018\u2019\u201c\u201d\u2022"}},
        {"control symbols", "{\\rtf1 a\\~b\\_c\\-d\\\\\\{\\}\\|\\:}", {"a\u00a0b\u2011cd\\{}"}},
        {"a broken hex byte inserts nothing",
         "{\\rtf1 a\\'4zb\\'zzc\\'\\par d\\'4}",
         {"azbzzc", "d"}},
        {"a broken hex byte is a fallback like any other", "{\\rtf1 \\u233\\'9x}", {"\u00e9x"}},
        {"hex bytes in Windows-1252 by default",
         "{\\rtf1 caf\\'e9 \\'80 \\'93q\\'94}",
         {"caf\u00e9 \u20ac \u201cq\u201d"}},
        {"hex bytes in the named code page",
         "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}",
         {"\u0410\u0431"}},
        {"hex bytes in the font's character set",
         "{\\rtf1{\\fonttbl{\\f0 A;}{\\f1\\fcharset238 B;}}\\'e8{\\f1\\'e8}}",
         {"\u00e8\u010d"}},
        {"a font table of nine code pages",
         "{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset238 B;}{\\f2\\fcharset204 C;}"
         "{\\f3\\fcharset161 D;}{\\f4\\fcharset162 E;}{\\f5\\fcharset177 F;}"
         "{\\f6\\fcharset178 G;}{\\f7\\fcharset186 H;}{\\f8\\fcharset163 I;}}"
         "\\f0\\'e9\\f1\\'e8\\f2\\'c0\\f3\\'e1\\f4\\'f0\\f5\\'f9\\f6\\'c7\\f7\\'e0\\f8\\'d0}",
         {"\u00e9\u010d\u0410\u03b1\u011f\u05e9\u0627\u0105\u0110"}},
        {"double-byte code page", "{\\rtf1\\ansicpg932 \\'82\\'a0}", {"\u3042"}},
        {"unicode with one fallback", "{\\rtf1 \\u233?t\\u8364\\'80x}", {"\u00e9t\u20acx"}},
        {"unicode with no fallback", "{\\rtf1\\uc0 \\u233 t}", {"\u00e9t"}},
        {"unicode with two fallbacks",
         "{\\rtf1\\uc2 \\u8364\\'80\\'80x\\u233 ab y}",
         {"\u20acx\u00e9 y"}},
        {"fallback count is scoped", "{\\rtf1{\\uc2 \\u233 ab}\\u233?c}", {"\u00e9\u00e9c"}},
        {"negative unicode and surrogates",
         "{\\rtf1 \\u-4064?\\u-10179?\\u-8704?}",
         {"\uf020\U0001F600"}},
        {"field keeps its result",
         "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt here}}.}",
         {"see here."}},
        {"field result marked ignorable",
         "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\*\\fldrslt here}}"
         "{\\*\r\n\\fldrslt , there}.}",
         {"see here, there."}},
        {"ignorable font table is read",
         "{\\rtf1{\\*\\fonttbl{\\f0\\fcharset204 A;}}\\f0\\'c0}",
         {"\u0410"}},
        {"ignorable words that are no destination stay hidden",
         "{\\rtf1 a{\\*\\b bold}{\\*\\par x}{\\*{\\fldrslt y}}{\\*z}b}",
         {"ab"}},
        {"ignorable and non-text destinations",
         "{\\rtf1{\\stylesheet{\\s1 Normal;}}{\\info{\\title T}{\\author A}}"
         "{\\*\\generator W;}{\\header H}{\\footer F}{\\pict\\pngblip 89504e47}"
         "{\\*\\unknownword junk{\\nested more}}{\\object{\\objdata 00}}visible}",
         {"visible"}},
        {"binary data is skipped", "{\\rtf1 a{\\pict\\bin6 }{\\par}b}", {"ab"}},
        {"unknown words are ignored", "{\\rtf1 \\foo\\bar12 x\\baz-3 y}", {"xy"}},
        {"tables become tabs and lines", "{\\rtf1 a\\cell b\\cell\\row c}", {"a\tb\t", "c"}},
        {"text after the document is ignored", "{\\rtf1 a}b{c}", {"a"}},
    };
    // EXPECT_EQ does not stop the loop, so every case runs. The trace names the failing case in
    // the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadLines(c.rtf), c.lines);
    }
}

// Damaged input still yields the text read before the damage. This covers input cut short,
// unclosed groups, out-of-range numbers and very deep nesting.
TEST(RtfReader, DamagedInputKeepsWhatCouldBeRead) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QStringList lines;
    };
    // 100000 nested groups surround "lost". The expected lines keep the text on both sides and
    // drop the nested word, so text after such nesting must still be read.
    const QByteArray deep =
        "{\\rtf1 a" + QByteArray(100000, '{') + "lost" + QByteArray(100000, '}') + "b\\par c}";
    const Case cases[] = {
        {"cut short in a word", "{\\rtf1 one\\par tw\\par\\b", {"one", "tw"}},
        {"cut short in a line",
         "{\\rtf1\\ansi first line\\par second line\\par third li",
         {"first line", "second line", "third li"}},
        {"cut short in a hex byte", "{\\rtf1 x\\'", {"x"}},
        {"cut short after a backslash", "{\\rtf1 x\\", {"x"}},
        {"unclosed groups", "{\\rtf1 {\\b a{\\i b", {"ab"}},
        {"unclosed font table", "{\\rtf1{\\fonttbl{\\f0 Arial", {}},
        {"binary length beyond the end", "{\\rtf1 a\\bin99999999 }}}}", {"a"}},
        {"huge numbers",
         "{\\rtf1 \\fs99999999999999999999 \\u99999999999?\\cf-5 x\\f2147483647 y}",
         {"\ufffdxy"}},
        {"huge negative unicode", "{\\rtf1 \\u-99999999999?z}", {"\ufffdz"}},
        {"long control word", "{\\rtf1 \\" + QByteArray(10000, 'a') + "1 x}", {"x"}},
        {"deep nesting", deep, {"ab", "c"}},
        {"star at the top", "{\\rtf1 a\\*b\\par c}", {"a"}},
        {"nul bytes", QByteArray("{\\rtf1 a\0b\\'00c\\u0?d}", 22), {"abcd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadLines(c.rtf), c.lines);
    }
}

// \deff1 makes the second font the default. Font names are read past the \panose and \falt groups.
// A colour index with an empty table entry, or past the end of the table, is automatic. \plain
// returns to the default run. The stylesheet's size is not applied to plain text.
TEST(RtfReader, FontsColoursSizesAndStyles) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss "
        "{\\*\\panose 020b}Arial{\\*\\falt Helvetica};}\\f2\\fmodern Courier;}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;;}"
        "{\\stylesheet{\\s0\\f0\\fs40 Normal;}}"
        "\\pard\\plain def{\\f0\\fs40\\b\\i\\ul\\strike\\cf1 all}{\\f2\\cf2 mono\\b0\\ulnone x}"
        "{\\cf3 auto}{\\cf1\\b\\plain reset}{\\cf9 beyond}\\par"
        "{\\b1\\i0\\ul0\\uldb dbl\\strike1 s\\striked0 t}}";
    QTextDocument doc;
    // The document's own 9-point font does not set the size. The expected runs use 24 half-points,
    // 12 points, regardless of the document.
    doc.setDefaultFont(QFont("DejaVu Sans", 9));
    Load(doc, rtf);
    ASSERT_EQ(Lines(doc), (QStringList{"defallmonoxautoresetbeyond", "dblst"}));

    RunFormat def;
    def.family = "Arial"; // \deff1
    def.halfPoints = 24;  // the RTF default size
    RunFormat all = def;
    all.family = "Times New Roman";
    all.halfPoints = 40;
    all.bold = all.italic = all.underline = all.strikeOut = true;
    all.colour = QColor(255, 0, 0);
    RunFormat mono = def;
    mono.family = "Courier";
    mono.colour = QColor(0, 128, 0);
    RunFormat monoStyled = mono; // \b0 and \ulnone change nothing here: none was on
    // Runs with equal attributes merge. So "auto", "reset" and "beyond" form one run equal to the
    // default, and "mono" and "x" form another.
    EXPECT_EQ(RunsOf(doc, 0),
              (QList<test::SeenRun>{
                  {"def", def}, {"all", all}, {"monox", monoStyled}, {"autoresetbeyond", def}}));
    RunFormat dbl = def;
    dbl.bold = true;
    dbl.underline = true;
    RunFormat s = dbl;
    s.strikeOut = true;
    EXPECT_EQ(RunsOf(doc, 1), (QList<test::SeenRun>{{"dbl", dbl}, {"s", s}, {"t", dbl}}));
}

// For each file, the reloaded lines and runs must match the first load, and writing the reloaded
// document must reproduce the same bytes.
TEST(RtfReader, ReadsEveryDamagedCaseWithoutFault) {
    // Inputs that once broke the reader, kept so they stay fixed.
    const QDir dir(QStringLiteral(RICHTEXT_TEST_DATA "/regressions"));
    const QStringList files = dir.entryList(QDir::Files);
    // Without this check, a missing or empty folder would pass with no file checked.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = test::ReadData("regressions/" + name);
        QTextDocument doc;
        Load(doc, bytes);
        const QByteArray rtf = WriteRtf(doc);
        QTextDocument again;
        Load(again, rtf);
        EXPECT_EQ(Lines(again), Lines(doc));
        for (int line = 0; line < LineCount(doc); ++line) {
            EXPECT_EQ(RunsOf(again, line), RunsOf(doc, line));
        }
        EXPECT_EQ(WriteRtf(again), rtf);
    }
}

} // namespace
} // namespace richtext
