#pragma once
// Fills a QTextDocument from runs of formatted text in one batch.

#include "RunFormat.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTextCharFormat>

#include <vector>

class QTextDocument;

namespace richtext {

// A run of text in one format. Line breaks inside `text` are QChar::ParagraphSeparator.
struct Segment {
    QString text;
    int format; // index into ParsedText::formats()
};

// Text read from a file: runs in order, merged where their formats match. A line break ends a
// line; text after the last break makes one more line, an empty remainder none.
class ParsedText {
public:
    // Appends text in `format` to the current line; line breaks in `text` end lines.
    void Append(const QString& text, const RunFormat& format);
    // Ends the current line.
    void BreakLine();
    // Whether text was appended since the last line break.
    bool LineHasText() const { return currentHasText_; }

    const std::vector<Segment>& segments() const { return segments_; }
    const QList<RunFormat>& formats() const { return formats_; }
    int lineCount() const { return completedLines_ + (currentHasText_ ? 1 : 0); }

private:
    void AppendRun(const QString& text, const RunFormat& format);
    void AppendSeparator();
    int IndexOf(const RunFormat& format);

    std::vector<Segment> segments_;
    QList<RunFormat> formats_;
    QHash<RunFormat, int> formatIndex_;
    int completedLines_ = 0;
    bool currentHasText_ = false;
    bool breakPending_ = false;
};

// Reads file content: RTF when it begins with "{\rtf", otherwise plain text.
ParsedText ParseFile(const QByteArray& bytes);

// The text of a piece as it goes into a line: line and frame breaks would split the line.
QString LineText(const QString& text);
struct Piece;
// The character format of a piece: the document's default font `base` in the piece's colour and
// style. A bold piece on a bold font is heavier still (see SetHeavy).
QTextCharFormat PieceFormat(const Piece& piece, const QFont& base);

// Replaces the document's content with `text`; the default font and other settings stay.
void BuildDocument(QTextDocument& doc, const ParsedText& text);

// Marks the first block as a line, so that a single empty line counts as one line.
void MarkFirstLine(QTextDocument& doc);
bool FirstBlockIsLine(const QTextDocument& doc);

} // namespace richtext
