#include "LogLines.h"
#include "LogFile.h"
#include "RichText.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace richtext {
namespace {

const QFont kFont("DejaVu Serif", 11);

// One line of each kind the panes add: bracketed names, a reversed coded run, a bold underlined
// address, text that reads like markup, and a line break inside a piece.
QList<Piece> LineOf(int n, const QColor& voice) {
    Piece reversed{"rev ", Qt::white};
    reversed.background = voice;
    Piece address{"https://x.example/" + QString::number(n), voice};
    address.bold = address.underline = true;
    return {Piece{"<", QColor(0, 0, 255)},
            Piece{"n" + QString::number(n), voice},
            Piece{"> {\\par} caf\u00e9\nnext ", voice},
            reversed,
            address,
            Piece{"", voice}};
}

ino_t Inode(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

class LogLinesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("#room.txt");
    QByteArray Read() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The log in memory, its file and a pane filled from it all stay what the document path gives: a
// document taking each line, cut above `most` lines to `keep`, written whole with WriteRtf.
TEST_F(LogLinesTest, FileAndPaneFollowTheDocumentPathThroughCutsAndNewColours) {
    constexpr int most = 6;
    constexpr int keep = 4;
    QTextDocument doc;
    doc.setDefaultFont(kFont);
    LogLines lines;
    LogFile file;
    // New voices come and go, so that some lines need a colour the file's table lacks.
    const QList<QColor> voices = {Qt::red, Qt::red, Qt::darkGreen, Qt::red, QColor(1, 2, 3)};
    for (int n = 0; n < 15; ++n) {
        const QList<Piece> line = LineOf(n, voices[n % voices.size()]);
        if (LineCount(doc) > most) {
            DeleteOldestLines(doc, keep);
        }
        if (lines.Count() > most) {
            lines.KeepNewest(keep);
        }
        AppendLine(doc, line);
        lines.Append(line, kFont);
        QString error;
        ASSERT_TRUE(file.Write(path, lines.Text(), &error)) << error.toStdString();
        ASSERT_EQ(Read(), WriteRtf(doc)) << "after line " << n;

        QTextDocument pane;
        pane.setDefaultFont(kFont);
        lines.Build(pane);
        ASSERT_EQ(WriteRtf(pane), WriteRtf(doc)) << "after line " << n;
    }
}

TEST_F(LogLinesTest, NewLinesGoInPlaceAndAWriteCutShortKeepsTheEarlierLines) {
    LogLines lines;
    LogFile file;
    for (int n = 0; n < 3; ++n) {
        lines.Append(LineOf(n, Qt::red), kFont);
    }
    ASSERT_TRUE(file.Write(path, lines.Text(), nullptr));
    const ino_t written = Inode(path);
    const qint64 before = Read().size();

    // Same colours: the file is continued, not replaced.
    lines.Append(LineOf(3, Qt::red), kFont);
    ASSERT_TRUE(file.Write(path, lines.Text(), nullptr));
    EXPECT_EQ(Inode(path), written);
    const QByteArray continued = Read();
    EXPECT_GT(continued.size(), before);

    // A crash in the middle of that write leaves the earlier lines readable.
    QTextDocument cutShort;
    Load(cutShort, continued.left(before + (continued.size() - before) / 2));
    ASSERT_GE(LineCount(cutShort), 3);
    QTextDocument whole;
    Load(whole, continued);
    EXPECT_EQ(PlainText(cutShort).split('\n').mid(0, 3), PlainText(whole).split('\n').mid(0, 3));

    // A colour the header lacks, or a file changed by others, writes it whole.
    lines.Append(LineOf(4, QColor(10, 20, 30)), kFont);
    ASSERT_TRUE(file.Write(path, lines.Text(), nullptr));
    EXPECT_NE(Inode(path), written);
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::Append));
    other.write("tail");
    other.close();
    lines.Append(LineOf(5, QColor(10, 20, 30)), kFont);
    ASSERT_TRUE(file.Write(path, lines.Text(), nullptr));
    QTextDocument doc;
    doc.setDefaultFont(kFont);
    lines.Build(doc);
    EXPECT_EQ(Read(), WriteRtf(doc));
}

TEST_F(LogLinesTest, AClearedLogStartsItsFileAfreshAndLinesMoveBetweenLogs) {
    LogLines lines;
    LogFile file;
    lines.Append(LineOf(0, Qt::red), kFont);
    ASSERT_TRUE(file.Write(path, lines.Text(), nullptr));
    lines.Clear();
    lines.Append({Piece{"cleared", QColor()}}, kFont);
    ASSERT_TRUE(file.Write(path, lines.Text(), nullptr));
    QTextDocument doc;
    Load(doc, Read());
    EXPECT_EQ(PlainText(doc), "cleared");

    LogLines joined;
    joined.Append({Piece{"note", Qt::gray}}, kFont);
    joined.Append(lines, 0);
    QTextDocument pane;
    joined.Build(pane);
    EXPECT_EQ(PlainText(pane), "note\ncleared");

    // An empty log is an empty file of no lines, and an empty pane.
    LogLines none;
    ASSERT_TRUE(file.Write(path, none.Text(), nullptr));
    Load(doc, Read());
    EXPECT_EQ(LineCount(doc), 0);
    none.Build(pane);
    EXPECT_EQ(LineCount(pane), 0);

    QString error;
    EXPECT_FALSE(file.Write(dir.filePath("no/such/folder.txt"), lines.Text(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace richtext
