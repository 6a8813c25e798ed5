/*
 * Checks that AppendLineToLog and AppendLinesToLog, which work directly on log bytes, return
 * exactly the bytes of the document path. That path loads the log into a QTextDocument, trims it,
 * appends and writes it with WriteRtf. ThroughDocument is that path, and LogOf builds RTF logs of
 * numbered coloured lines. The tests sweep logs, lines, fonts and limit pairs and compare bytes,
 * so any difference in escaping, colour tables or cut position fails.
 */
#include "RichText.h"
#include "TestSupport.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace richtext {
namespace {

// Trims only when the count is above maxLines, and before the append. A log at exactly the limit
// therefore grows by one.
QByteArray ThroughDocument(const QByteArray& log, const QFont& font, int maxLines, int keep,
                           const QList<Piece>& pieces) {
    QTextDocument doc;
    doc.setDefaultFont(font);
    Load(doc, log);
    if (LineCount(doc) > maxLines) {
        DeleteOldestLines(doc, keep);
    }
    AppendLine(doc, pieces);
    return WriteRtf(doc);
}

// Every line has the same three pieces with its number in the middle one. emptyLast adds a final
// empty line in no colour.
QByteArray LogOf(int lines, bool emptyLast = false) {
    QTextDocument doc;
    doc.setDefaultFont(QFont("DejaVu Serif", 11));
    for (int i = 0; i < lines; ++i) {
        AppendLine(doc, {Piece{"<", QColor(0, 0, 255)}, Piece{"n" + QString::number(i), Qt::red},
                         Piece{"> text \u00e9 {x}", Qt::red}});
    }
    if (emptyLast) {
        AppendLine(doc, "", QColor());
    }
    return WriteRtf(doc);
}

// The fast path must give exactly the bytes of the document path it stands for.
TEST(AppendLineToLog, GivesTheBytesOfTheDocumentPath) {
    // The logs cover empty input, minimal RTF, plain text with mixed line ends, Windows-1252 and
    // UTF-8 bytes, text that starts like RTF but never closes, files from the office suite, and
    // RTF with font and colour tables whose formats a \plain resets.
    const QList<QByteArray> logs = {
        {},
        "{\\rtf1}",
        "{\\rtf1\\par}",
        LogOf(1),
        LogOf(3, true),
        LogOf(6),
        LogOf(7),
        "plain\r\nlines\n\nof text\n",
        "caf\xe9 in Windows-1252",
        "caf\xc3\xa9 in UTF-8\n\x80 in Windows-1252\n",
        "{\\rtf1 begins this text file\nwhich has a second line\n",
        test::ReadData("libreoffice/coloured.rtf"),
        test::ReadData("libreoffice/scripts.rtf"),
        "{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}{\\colortbl;\\red1\\green2\\blue3;}\\f1\\fs40\\b\\cf1 "
        "x"
        "\\par\\plain y\\par\\par{\\f0\\i z}}",
    };
    // The new lines cover text that looks like RTF control words, a piece with no colour, every
    // format code, an empty piece beside line breaks and the noncharacter U+FDD0, and an empty
    // piece list.
    const QList<QList<Piece>> lines = {
        {Piece{"<", QColor(0, 0, 255)}, Piece{"bob", QColor(0, 128, 0)},
         Piece{"> ", QColor(0, 0, 255)}, Piece{"hi \u20ac \\par {}", QColor(0, 128, 0)}},
        {Piece{"* bob waves", QColor()}},
        CodedPieces("\x02"
                    "b\x1d\x1fi\x1e\x11s \x03"
                    "04,12c\x16r\x0f www.x.org",
                    Qt::red, false),
        {Piece{"", Qt::red},
         Piece{QString("a\nb\rc") + QChar(0xFDD0) + QChar::LineSeparator, Qt::red}},
        {},
    };
    QFont bold("DejaVu Sans Mono", 10);
    bold.setBold(true);
    const QList<QFont> fonts = {QFont("DejaVu Serif", 11), bold};
    // Pairs of most lines and lines kept. {0, -1} cuts any non-empty log to nothing before the
    // append.
    const int limits[][2] = {{500, 400}, {5, 3}, {6, 3}, {2, 0}, {0, -1}};
    for (const QByteArray& log : logs) {
        for (const QList<Piece>& pieces : lines) {
            for (const QFont& font : fonts) {
                for (const auto& limit : limits) {
                    SCOPED_TRACE(testing::Message()
                                 << log.left(60).toStdString() << " | " << pieces.size()
                                 << " pieces, limit " << limit[0] << "/" << limit[1]);
                    // ASSERT stops at the first mismatch, since the sweep runs 700 comparisons and
                    // one fault would otherwise repeat in many of them.
                    ASSERT_EQ(AppendLineToLog(log, font, limit[0], limit[1], pieces),
                              ThroughDocument(log, font, limit[0], limit[1], pieces));
                }
            }
        }
    }
}

TEST(AppendLineToLog, CutsAboveTheLimitAndNotAtIt) {
    const QFont font("DejaVu Serif", 11);
    QTextDocument doc;
    // 500 lines at a limit of 500 are not cut, giving 501. 501 lines are cut to 400, so the result
    // is 401 lines starting at n101.
    Load(doc, AppendLineToLog(LogOf(500), font, 500, 400, {Piece{"new", Qt::red}}));
    EXPECT_EQ(LineCount(doc), 501);
    Load(doc, AppendLineToLog(LogOf(501), font, 500, 400, {Piece{"new", Qt::red}}));
    EXPECT_EQ(LineCount(doc), 401);
    EXPECT_EQ(test::Lines(doc).first(), QString("<n101> text \u00e9 {x}"));
    EXPECT_EQ(test::Lines(doc).last(), "new");
}

// Lines added together give the bytes of the same lines added one at a time, whichever line the
// cut falls on.
TEST(AppendLinesToLog, GivesTheBytesOfOneLineAtATime) {
    const QList<Piece> coloured = {Piece{"<", QColor(0, 0, 255)}, Piece{"bob", QColor(0, 128, 0)},
                                   Piece{"> hi {\\par}", QColor(0, 128, 0)}};
    const QList<Piece> plain = {Piece{"* bob waves", QColor()}};
    const QList<Piece> empty = {Piece{"", Qt::red}};
    const QFont font("DejaVu Serif", 11);
    struct Case {
        QByteArray log;
        int added;
        int maxLines;
        int keep;
    };
    // The cases place the cut before, inside and across the added batch; the last two cross the
    // limit several times while adding.
    const Case cases[] = {
        {{}, 1, 500, 400},           {{}, 7, 5, 3},
        {LogOf(3, true), 4, 5, 3},   {LogOf(6), 2, 5, 3},
        {LogOf(6), 12, 6, 3},        {LogOf(7), 3, 2, 0},
        {LogOf(4), 3, 0, -1},        {LogOf(499), 3, 500, 400},
        {LogOf(501), 150, 500, 400}, {LogOf(20), 600, 500, 400},
    };
    for (const Case& c : cases) {
        QList<QList<Piece>> lines;
        // The reference is built by feeding each line to AppendLineToLog in turn, carrying the
        // bytes forward.
        QByteArray oneByOne = c.log;
        for (int i = 0; i < c.added; ++i) {
            // Cycles coloured, plain and empty lines, so a cut can land on a line of any kind.
            const QList<Piece>& pieces = i % 3 == 0 ? coloured : i % 3 == 1 ? plain : empty;
            lines.append(pieces);
            oneByOne = AppendLineToLog(oneByOne, font, c.maxLines, c.keep, pieces);
        }
        SCOPED_TRACE(testing::Message() << c.log.size() << " bytes + " << c.added
                                        << " lines, limit " << c.maxLines << "/" << c.keep);
        ASSERT_EQ(AppendLinesToLog(c.log, font, c.maxLines, c.keep, lines), oneByOne);
    }
}

} // namespace
} // namespace richtext
