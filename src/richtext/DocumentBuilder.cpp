#include "DocumentBuilder.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace richtext {

namespace {

// User state of a first block that holds a line (an empty document's block holds none).
constexpr int kLineMark = 0x4c494e45;

} // namespace

namespace {

// Characters that QTextCursor::insertText turns into block or frame boundaries.
bool IsBoundary(QChar ch) {
    return ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator ||
           ch == QChar::LineSeparator || ch == QChar(0xFDD0) || ch == QChar(0xFDD1);
}

} // namespace

void ParsedText::Append(const QString& text, const RunFormat& format) {
    // Line breaks inside the text end lines here, so that the lines counted are the blocks
    // built; frame marks and NUL never reach the document.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x2028) {
            continue;
        }
        const bool boundary = IsBoundary(ch);
        if (!boundary && ch.unicode() != 0) {
            continue;
        }
        AppendRun(text.mid(start, i - start), format);
        if (ch == QChar(0xFDD0) || ch == QChar(0xFDD1)) {
            AppendRun(QString(QChar::ReplacementCharacter), format);
        } else if (boundary) {
            BreakLine();
        }
        start = i + 1;
    }
    AppendRun(start == 0 ? text : text.mid(start), format);
}

void ParsedText::AppendRun(const QString& text, const RunFormat& format) {
    if (text.isEmpty()) {
        return;
    }
    if (breakPending_) {
        AppendSeparator();
        breakPending_ = false;
    }
    currentHasText_ = true;
    const int index = IndexOf(format);
    if (!segments_.empty() && segments_.back().format == index) {
        segments_.back().text += text;
    } else {
        segments_.push_back(Segment{text, index});
    }
}

void ParsedText::BreakLine() {
    // The separator goes in only when another line follows, so a final break adds no line.
    if (breakPending_) {
        AppendSeparator();
    }
    breakPending_ = true;
    currentHasText_ = false;
    ++completedLines_;
}

void ParsedText::AppendSeparator() {
    // The break joins the previous run whatever its format: fewer runs to insert.
    if (segments_.empty()) {
        segments_.push_back(Segment{QString(QChar::ParagraphSeparator), IndexOf(RunFormat{})});
    } else {
        segments_.back().text += QChar::ParagraphSeparator;
    }
}

int ParsedText::IndexOf(const RunFormat& format) {
    // Runs mostly take turns among a few formats: the last one is checked before the table.
    if (!segments_.empty() && formats_.at(segments_.back().format) == format) {
        return segments_.back().format;
    }
    auto found = formatIndex_.constFind(format);
    if (found == formatIndex_.constEnd()) {
        formats_.append(format);
        found = formatIndex_.insert(format, int(formats_.size()) - 1);
    }
    return *found;
}

void MarkFirstLine(QTextDocument& doc) {
    doc.firstBlock().setUserState(kLineMark);
}

bool FirstBlockIsLine(const QTextDocument& doc) {
    return doc.firstBlock().userState() == kLineMark;
}

void BuildDocument(QTextDocument& doc, const ParsedText& text) {
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    const QFont defaultFont = doc.defaultFont();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Runs share a handful of formats; each character format is built once.
    QList<QTextCharFormat> formats;
    formats.reserve(text.formats().size());
    for (const RunFormat& format : text.formats()) {
        formats.append(CharFormatFor(format, defaultFont));
    }
    for (const Segment& segment : text.segments()) {
        cursor.insertText(segment.text, formats.at(segment.format));
    }
    cursor.endEditBlock();
    if (text.lineCount() > 0) {
        MarkFirstLine(doc);
    }
    doc.setUndoRedoEnabled(undo);
}

} // namespace richtext
