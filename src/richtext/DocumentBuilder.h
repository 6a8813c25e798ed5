#pragma once
// Fills a QTextDocument from runs of formatted text in one batch.

#include "RunFormat.h"

#include <QList>
#include <QString>

class QTextDocument;

namespace richtext {

// A run of text in one format. Line breaks inside `text` are QChar::ParagraphSeparator.
struct Segment {
    QString text;
    RunFormat format;
};

// Text read from a file: runs in order, merged where their formats match. A line break ends a
// line; text after the last break makes one more line, an empty remainder none.
class ParsedText {
public:
    // Appends text in `format` to the current line; line breaks in `text` end lines.
    void Append(const QString& text, const RunFormat& format);
    // Ends the current line.
    void BreakLine();

    const QList<Segment>& segments() const { return segments_; }
    int lineCount() const { return completedLines_ + (currentHasText_ ? 1 : 0); }

private:
    void AppendRun(const QString& text, const RunFormat& format);
    void AppendSeparator();

    QList<Segment> segments_;
    int completedLines_ = 0;
    bool currentHasText_ = false;
    bool breakPending_ = false;
};

// Replaces the document's content with `text`; the default font and other settings stay.
void BuildDocument(QTextDocument& doc, const ParsedText& text);

// Marks the first block as a line, so that a single empty line counts as one line.
void MarkFirstLine(QTextDocument& doc);
bool FirstBlockIsLine(const QTextDocument& doc);

} // namespace richtext
