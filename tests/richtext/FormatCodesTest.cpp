/*
 * Checks how coded chat text becomes formatted text. ReadFormatCodes splits input into plain text
 * plus CodeRuns, and StripFormatCodes must give the same text. CodeColour maps colour numbers, and
 * FindLinks with LinkUrl picks out addresses. CodedPieces turns coded text into Pieces whose
 * formats survive being appended to a QTextDocument, written as RTF and loaded back, or kept by
 * LogLines. Expected runs are written as text and format pairs, and offsets are worked out in the
 * loop. The last test draws text into an image and counts dark pixels to compare boldness.
 */
#include "FormatCodes.h"
#include "Links.h"
#include "LogLines.h"
#include "RichText.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace richtext {

// Lets gtest print a CodeRun in failure messages, for example "[0+4 b -/-]" for four bold
// characters at offset 0 with neither colour set. It sits in namespace richtext so
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const CodeRun& run) {
    const CodeFormat& f = run.format;
    return os << "[" << run.start << "+" << run.length << (f.bold ? " b" : "")
              << (f.italic ? " i" : "") << (f.underline ? " u" : "") << (f.strikeOut ? " s" : "")
              << (f.monospace ? " m" : "") << (f.reverse ? " r" : "") << " "
              << (f.foreground.isValid() ? f.foreground.name().toStdString() : "-") << "/"
              << (f.background.isValid() ? f.background.name().toStdString() : "-") << "]";
}

namespace {

// One expected run: the text the user sees and its format. Its start and length are derived from
// the preceding runs rather than written by hand.
struct Expected {
    QString text;
    CodeFormat format;
};

// QColor::fromRgb sets alpha to 255, so the hex literals in the table compare equal to the opaque
// colours the reader produces.
QColor Rgb(QRgb rgb) {
    return QColor::fromRgb(rgb);
}

// Empty input and input holding only codes give no runs, so zero-length runs are never emitted. A
// reset between identical formats merges the text, as in "a", reset, "b" giving one run "ab". A
// colour number takes at most two digits, and 99 clears the colour. A hexadecimal colour needs all
// six digits; when they are incomplete, as with "FF80zz", the digits stay as text and the earlier
// colour ends too.
TEST(FormatCodes, ReadsCodesIntoTextAndRuns) {
    const CodeFormat plain;
    const QColor red = CodeColour(4);
    const QColor navy = CodeColour(2);
    const struct {
        QString input;
        QList<Expected> runs;
    } cases[] = {
        {"hello", {{"hello", plain}}},
        {"", {}},
        {"\x02\x02\x0f", {}},
        {"\x02"
         "bold\x02 plain",
         {{"bold", {.bold = true}}, {" plain", plain}}},
        {"\x1di\x1fu\x1es\x11m\x16r\x0fx",
         {{"i", {.italic = true}},
          {"u", {.italic = true, .underline = true}},
          {"s", {.italic = true, .underline = true, .strikeOut = true}},
          {"m", {.italic = true, .underline = true, .strikeOut = true, .monospace = true}},
          {"r",
           {.italic = true,
            .underline = true,
            .strikeOut = true,
            .monospace = true,
            .reverse = true}},
          {"x", plain}}},
        {"a\x0f"
         "b",
         {{"ab", plain}}},
        {"\x03"
         "4red",
         {{"red", {.foreground = red}}}},
        {"\x03"
         "04,12x",
         {{"x", {.foreground = CodeColour(4), .background = CodeColour(12)}}}},
        {"\x03"
         "52ext\x03"
         "88b",
         {{"ext", {.foreground = Rgb(0xff0000)}}, {"b", {.foreground = Rgb(0x000000)}}}},
        // A background stays when only the foreground changes; a bare colour code ends both.
        {"\x03"
         "4,2a\x03"
         "5b\x03"
         "c",
         {{"a", {.foreground = red, .background = navy}},
          {"b", {.foreground = CodeColour(5), .background = navy}},
          {"c", plain}}},
        // Malformed colours: the comma without a digit is text, a third digit is text,
        // 99 is the default colour, and the text after a bare code keeps its digits' place.
        {"\x03"
         "4,x",
         {{",x", {.foreground = red}}}},
        {"\x03"
         "4,",
         {{",", {.foreground = red}}}},
        {"\x03"
         "123",
         {{"3", {.foreground = CodeColour(12)}}}},
        {"\x03"
         "4a\x03"
         "99b",
         {{"a", {.foreground = red}}, {"b", plain}}},
        {"\x03"
         "4,99a",
         {{"a", {.foreground = red}}}},
        {"\x03,5x", {{",5x", plain}}},
        {"\x04"
         "FF8000orange",
         {{"orange", {.foreground = Rgb(0xff8000)}}}},
        {"\x04"
         "ff8000,000080x\x04y",
         {{"x", {.foreground = Rgb(0xff8000), .background = Rgb(0x000080)}}, {"y", plain}}},
        {"\x03"
         "4\x04"
         "FF80zz",
         {{"FF80zz", plain}}},
        {"\x04"
         "00ff00,12x",
         {{",12x", {.foreground = Rgb(0x00ff00)}}}},
    };
    // Builds the expected text and runs by concatenation. For example {"bold", bold} then {"
    // plain", plain} gives text "bold plain" with runs [0+4] and [4+6].
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        QString text;
        QList<CodeRun> runs;
        for (const Expected& run : c.runs) {
            // The start is the length of the text so far, so the expected runs tile the text with
            // no gaps or overlaps.
            runs.append(CodeRun{text.size(), run.text.size(), run.format});
            text += run.text;
        }
        const CodedText read = ReadFormatCodes(c.input);
        EXPECT_EQ(read.text, text);
        EXPECT_EQ(read.runs, runs);
        // The stripped text must match the text ReadFormatCodes produced from the same input.
        EXPECT_EQ(StripFormatCodes(c.input), text);
    }
}

// Samples both ends of the 0 to 15 range and the table above it up to 98. Numbers outside the
// table give an invalid QColor, which the reader treats as no colour, as in the "99" case above.
TEST(FormatCodes, ColourTableHasTheClassicAndExtendedColours) {
    const std::pair<int, QRgb> colours[] = {{0, 0xffffff},  {1, 0x000000},  {2, 0x00007f},
                                            {15, 0xd2d2d2}, {16, 0x470000}, {40, 0xb50000},
                                            {87, 0xff94d3}, {88, 0x000000}, {98, 0xffffff}};
    for (const auto& [number, rgb] : colours) {
        EXPECT_EQ(CodeColour(number), QColor::fromRgb(rgb)) << number;
    }
    EXPECT_FALSE(CodeColour(99).isValid());
    EXPECT_FALSE(CodeColour(-1).isValid());
}

TEST(Links, FindsAddressesWithoutTheSentenceAroundThem) {
    const struct {
        QString text;
        QStringList addresses;
    } cases[] = {
        {"see http://example.com.", {"http://example.com"}},
        {"(https://en.example.org/Foo_(bar))", {"https://en.example.org/Foo_(bar)"}},
        {"(www.example.org)", {"www.example.org"}},
        {"irc://irc.example.net:6667/#room, ok?", {"irc://irc.example.net:6667/#room"}},
        {"secure: ircs://irc.example.net/#room.", {"ircs://irc.example.net/#room"}},
        {"two: HTTP://a.b/c?d=1&e=2! and www.c.d...", {"HTTP://a.b/c?d=1&e=2", "www.c.d"}},
        {"<http://a.b/c>\"https://q.r/s\"", {"http://a.b/c", "https://q.r/s"}},
        {"[http://a.b/x]", {"http://a.b/x"}},
        {"xhttp://no.such noirc://a.b awww.x.y", {}},
        {"http:// www. ftp://x.y", {}},
    };
    for (const auto& c : cases) {
        QStringList found;
        // Compares the matched substrings instead of raw offsets, so a failure shows which text
        // was found.
        for (const LinkSpan& link : FindLinks(c.text)) {
            found << c.text.mid(link.start, link.length);
        }
        EXPECT_EQ(found, c.addresses) << c.text.toStdString();
    }
    EXPECT_EQ(LinkUrl("www.example.org/a b"), QUrl("http://www.example.org/a%20b"));
    EXPECT_EQ(LinkUrl("https://a.b/c?d#e"), QUrl("https://a.b/c?d#e"));
}

// Text that no colour code touches takes the line colour. The address is split into its own
// underlined piece. The "!" after colour code 4 takes CodeColour(4) instead of the line colour.
TEST(CodedPieces, GiveTheLineColourWhereCodesSetNoneAndUnderlineAddresses) {
    const QColor line(Qt::darkGreen);
    const QString text = "\x02"
                         "b\x02 see www.x.org\x03"
                         "4!";
    QList<Piece> bold{Piece{"b", line}, Piece{" see ", line}, Piece{"www.x.org", line},
                      Piece{"!", CodeColour(4)}};
    bold[0].bold = true;
    bold[2].underline = true;
    // The last argument false keeps the codes' formats; true strips them.
    const QList<Piece> read = CodedPieces(text, line, false);
    ASSERT_EQ(read.size(), bold.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].text, bold[i].text);
        EXPECT_EQ(read[i].colour, bold[i].colour) << i;
        EXPECT_EQ(read[i].bold, bold[i].bold) << i;
        EXPECT_EQ(read[i].underline, bold[i].underline) << i;
    }

    // Stripped: the same text in the line's colour, the address still underlined.
    const QList<Piece> stripped = CodedPieces(text, line, true);
    // With stripping, only the address differs from the rest, so the line becomes three pieces:
    // the text before the address, the address, and the text after it.
    ASSERT_EQ(stripped.size(), 3);
    EXPECT_EQ(stripped[0].text + stripped[1].text + stripped[2].text, "b see www.x.org!");
    for (const Piece& piece : stripped) {
        EXPECT_EQ(piece.colour, line);
        EXPECT_FALSE(piece.bold);
        EXPECT_EQ(piece.underline, piece.text == "www.x.org");
    }

    // Reverse swaps the colours, the pane's black on white where none is set.
    const Piece plainReversed = CodedPieces("\x16r", QColor(), false).value(0);
    // With no line colour and no code colour, reverse falls back to the pane's black on white and
    // swaps it to white text on black.
    EXPECT_EQ(plainReversed.colour, QColor(Qt::white));
    EXPECT_EQ(plainReversed.background, QColor(Qt::black));
    const Piece reversed = CodedPieces("\x03"
                                       "4,2\x16r",
                                       line, false)
                               .value(0);
    // Foreground 4 and background 2 from the colour code trade places under reverse.
    EXPECT_EQ(reversed.colour, CodeColour(2));
    EXPECT_EQ(reversed.background, CodeColour(4));
}

// Each code is followed by a reset, so the six formats land in six separate runs. Each must
// survive WriteRtf and Load, including an exact hexadecimal colour and a background that stays
// unset.
TEST(CodedPieces, KeepTheirFormatsThroughRtf) {
    QTextDocument doc;
    doc.setDefaultFont(QFont("DejaVu Serif", 11));
    AppendLine(doc, CodedPieces("\x02"
                                "b\x0f\x1di\x0f\x1fu\x0f\x1es\x0f\x03"
                                "4,12c\x0f\x04"
                                "123456h",
                                QColor(), false));
    QTextDocument read;
    // The reading document gets the writer's default font, so runs compare without a font
    // difference between the two documents.
    read.setDefaultFont(doc.defaultFont());
    Load(read, WriteRtf(doc));
    const QList<test::SeenRun> runs = test::RunsOf(read, 0);
    ASSERT_EQ(runs.size(), 6);
    EXPECT_TRUE(runs[0].format.bold);
    EXPECT_TRUE(runs[1].format.italic);
    EXPECT_TRUE(runs[2].format.underline);
    EXPECT_TRUE(runs[3].format.strikeOut);
    EXPECT_EQ(runs[4].format.colour, CodeColour(4));
    EXPECT_EQ(runs[4].format.background, CodeColour(12));
    EXPECT_EQ(runs[5].format.colour, QColor::fromRgb(0x123456));
    EXPECT_FALSE(runs[5].format.background.isValid());
    // The text read back holds one letter per run and no code bytes.
    EXPECT_EQ(PlainText(read), "biusch");
}

// A pane whose font is bold shows a bold code's text heavier still, in the pane, read back from
// its RTF log and in the log kept without a document; on a regular font it is plain bold.
TEST(CodedPieces, BoldStandsOutWhateverThePaneFont) {
    // The pieces are built once and fed to all three paths, so any difference in the runs comes
    // from the path and not from the input.
    const QList<Piece> pieces = CodedPieces("plain \x02"
                                            "bold\x02 plain",
                                            QColor(Qt::darkBlue), false);
    // With a bold pane font, plain text is already bold, so the bold code must be marked heavy.
    // With a regular font the code gives ordinary bold and nothing is heavy.
    for (const bool boldFont : {true, false}) {
        SCOPED_TRACE(boldFont ? "bold font" : "regular font");
        QFont font("DejaVu Sans", 11);
        font.setBold(boldFont);
        QTextDocument pane;
        pane.setDefaultFont(font);
        AppendLine(pane, pieces);
        QTextDocument read;
        read.setDefaultFont(font);
        Load(read, WriteRtf(pane));
        // LogLines builds its document straight from the pieces, without a WriteRtf and Load round
        // trip.
        LogLines log;
        log.Append(pieces, font);
        QTextDocument logged;
        logged.setDefaultFont(font);
        log.Build(logged);
        // Each of the three documents must show the same three runs: plain, bold, then plain.
        for (const QTextDocument* doc : {&pane, &read, &logged}) {
            const QList<test::SeenRun> runs = test::RunsOf(*doc, 0);
            ASSERT_EQ(runs.size(), 3);
            EXPECT_EQ(runs[0].format.bold, boldFont);
            EXPECT_FALSE(runs[0].format.heavy);
            EXPECT_TRUE(runs[1].format.bold);
            EXPECT_EQ(runs[1].format.heavy, boldFont);
            EXPECT_EQ(runs[1].format.colour, QColor(Qt::darkBlue));
        }
    }
}

// What the eye sees: on a bold font the heavy text puts more ink on the screen than the same
// text in the font's own bold.
TEST(CodedPieces, HeavyTextIsDrawnWithMoreInkThanBold) {
    // Draws the coded text in a bold font on a 400 by 60 white image and sums 255 minus the grey
    // level of every pixel. A larger sum means more ink.
    const auto ink = [](const QString& text) {
        QFont font("DejaVu Sans", 11);
        font.setBold(true);
        QTextDocument doc;
        doc.setDefaultFont(font);
        AppendLine(doc, CodedPieces(text, QColor(Qt::black), false));
        QImage image(400, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The painter has to be ended before the pixels are read, so that all drawing has reached
        // the image.
        doc.drawContents(&painter);
        painter.end();
        qint64 dark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                dark += 255 - qGray(image.pixel(x, y));
            }
        }
        return dark;
    };
    const qint64 bold = ink("boldface");
    // A zero sum would mean nothing was drawn, for instance when no glyphs render, and the
    // comparison below would then mean nothing.
    EXPECT_GT(bold, 0);
    // Requires more than ten percent extra ink using integer arithmetic. For example, 50000 for
    // plain bold needs more than 55000 for the coded text.
    EXPECT_GT(ink("\x02"
                  "boldface"),
              bold * 11 / 10);
}

} // namespace
} // namespace richtext
