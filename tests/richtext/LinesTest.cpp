/*
 * Tests the line model RichText keeps in a QTextDocument. AppendLine adds exactly one line,
 * whether from a string and colour or from a list of Pieces. LineCount and PlainText report lines
 * the way a reader counts them, and DeleteOldestLines trims from the top. Cases cover empty
 * documents, empty lines, embedded line breaks, documents filled by other means and trimming
 * limits.
 */
#include "RichText.h"
#include "TestSupport.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace richtext {
namespace {

using test::Lines;
using test::RunsOf;

// A fresh QTextDocument already holds one empty block, yet it counts as zero lines, and the first
// append must not leave a blank line above it.
TEST(Lines, EmptyDocumentHoldsNoLineAndAppendsStartAtTheTop) {
    QTextDocument doc;
    EXPECT_EQ(LineCount(doc), 0);
    EXPECT_EQ(PlainText(doc), QString());

    AppendLine(doc, "first", Qt::red);
    AppendLine(doc, {Piece{"<", Qt::blue}, Piece{"bob> hi", Qt::darkGreen}});
    AppendLine(doc, "third", QColor());
    EXPECT_EQ(Lines(doc), (QStringList{"first", "<bob> hi", "third"}));
    EXPECT_EQ(PlainText(doc), "first\n<bob> hi\nthird");

    const QList<test::SeenRun> runs = RunsOf(doc, 1);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].text, "<");
    EXPECT_EQ(runs[0].format.colour, QColor(Qt::blue));
    EXPECT_EQ(runs[1].format.colour, QColor(Qt::darkGreen));
    // A line appended with an invalid QColor leaves its run's colour unset.
    EXPECT_FALSE(RunsOf(doc, 2)[0].format.colour.isValid());
    // Pieces take the document's default font.
    EXPECT_EQ(runs[1].format.family, doc.defaultFont().family());
}

// An empty string and an empty piece list each count as a line, at the start as well as at the
// end.
TEST(Lines, EmptyLinesCountWhereverTheyStand) {
    QTextDocument doc;
    AppendLine(doc, "", QColor());
    EXPECT_EQ(LineCount(doc), 1);
    AppendLine(doc, QList<Piece>{});
    AppendLine(doc, "x", Qt::red);
    AppendLine(doc, "", Qt::red);
    EXPECT_EQ(Lines(doc), (QStringList{"", "", "x", ""}));
}

TEST(Lines, PieceTextWithLineBreaksStaysOneLine) {
    QTextDocument doc;
    // The newline, carriage return and paragraph separator each become a space, so "a\nb\rc" plus
    // separator plus "d" reads "a b c d".
    AppendLine(doc, QString("a\nb\rc") + QChar::ParagraphSeparator + "d", Qt::red);
    EXPECT_EQ(LineCount(doc), 1);
    EXPECT_EQ(Lines(doc), QStringList{"a b c d"});
}

TEST(Lines, AppendAfterOtherContentAddsNoBlankLine) {
    QTextDocument doc;
    doc.setPlainText("typed\nby hand");
    AppendLine(doc, "appended", Qt::red);
    EXPECT_EQ(Lines(doc), (QStringList{"typed", "by hand", "appended"}));

    // After clear() the document is back to zero lines, so the next append must again start at the
    // top.
    QTextDocument cleared;
    AppendLine(cleared, "old", Qt::red);
    cleared.clear();
    AppendLine(cleared, "new", Qt::red);
    EXPECT_EQ(Lines(cleared), QStringList{"new"});
}

TEST(Lines, DeleteOldestLinesKeepsTheNewest) {
    struct Case {
        int lines;
        int keep;
        int expectedFirst; // number of the first kept line, -1 when none is kept
        int expectedCount;
    };
    // The first kept line is lines minus keep. For example, 501 lines keeping 400 leaves 101 to
    // 500. A keep at or above the count changes nothing, and a zero or negative keep empties the
    // document.
    const Case cases[] = {
        {501, 400, 101, 400}, {500, 400, 100, 400}, {400, 400, 0, 400}, {3, 5, 0, 3},
        {3, 1, 2, 1},         {3, 0, -1, 0},        {3, -2, -1, 0},     {0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, keep " << c.keep);
        QTextDocument doc;
        for (int i = 0; i < c.lines; ++i) {
            AppendLine(doc, QString::number(i), i % 2 ? Qt::red : Qt::blue);
        }
        DeleteOldestLines(doc, c.keep);
        EXPECT_EQ(LineCount(doc), c.expectedCount);
        if (c.expectedFirst >= 0) {
            const QStringList lines = Lines(doc);
            EXPECT_EQ(lines.first(), QString::number(c.expectedFirst));
            EXPECT_EQ(lines.last(), QString::number(c.lines - 1));
            // The kept first line keeps its colour.
            EXPECT_EQ(RunsOf(doc, 0)[0].format.colour,
                      QColor(c.expectedFirst % 2 ? Qt::red : Qt::blue));
        }
        // Appending after a trim must add exactly one line, with no blank line left behind by the
        // deletion.
        AppendLine(doc, "next", QColor());
        EXPECT_EQ(LineCount(doc), c.expectedCount + 1);
        EXPECT_EQ(Lines(doc).last(), "next");
    }
}

TEST(Lines, TrimmingToOneEmptyLineStillCountsIt) {
    QTextDocument doc;
    AppendLine(doc, "a", QColor());
    AppendLine(doc, "", QColor());
    // Keeping the newest line, which is empty, must still leave a count of one rather than zero.
    DeleteOldestLines(doc, 1);
    EXPECT_EQ(LineCount(doc), 1);
    EXPECT_EQ(Lines(doc), QStringList{""});
}

} // namespace
} // namespace richtext
