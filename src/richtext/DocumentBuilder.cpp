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
    if (!segments_.isEmpty() && segments_.constLast().format == format) {
        segments_.last().text += text;
    } else {
        segments_.append(Segment{text, format});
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
    if (segments_.isEmpty()) {
        segments_.append(Segment{QString(QChar::ParagraphSeparator), RunFormat{}});
    } else {
        segments_.last().text += QChar::ParagraphSeparator;
    }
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
    // Most runs share a handful of formats; build each character format once.
    QHash<RunFormat, QTextCharFormat> formats;
    for (const Segment& segment : text.segments()) {
        auto known = formats.constFind(segment.format);
        if (known == formats.constEnd()) {
            known = formats.insert(segment.format, CharFormatFor(segment.format, defaultFont));
        }
        cursor.insertText(segment.text, *known);
    }
    cursor.endEditBlock();
    if (text.lineCount() > 0) {
        MarkFirstLine(doc);
    }
    doc.setUndoRedoEnabled(undo);
}

} // namespace richtext
