// Line operations over a QTextDocument holding one line per block.

#include "DocumentBuilder.h"
#include "RichText.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace richtext {

namespace {

// A document always holds one block; while it is empty and unmarked it holds no line.
bool HoldsNoLine(const QTextDocument& doc) {
    // length() counts the block's trailing separator, so a value of 1 or less means the block
    // holds no characters.
    return doc.blockCount() == 1 && doc.firstBlock().length() <= 1 && !FirstBlockIsLine(doc);
}

// Opens a new line at the end: the first line uses the document's initial block.
QTextCursor StartLine(QTextDocument& doc) {
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    if (HoldsNoLine(doc)) {
        // The first line reuses the initial block. Its leftover character format is reset, and the
        // mark records that the block is now a line even if no text follows.
        cursor.setBlockCharFormat(QTextCharFormat());
        MarkFirstLine(doc);
    } else {
        // Later lines get a new block that copies the block format but starts with a default
        // character format, so the previous line's look does not carry over.
        cursor.insertBlock(cursor.blockFormat(), QTextCharFormat());
    }
    return cursor;
}

} // namespace

QTextCharFormat PieceFormat(const Piece& piece, const QFont& base) {
    QTextCharFormat format;
    if (piece.colour.isValid()) {
        format.setForeground(piece.colour);
    }
    if (piece.background.isValid()) {
        format.setBackground(piece.background);
    }
    if (piece.bold && base.bold()) {
        // When the piece has no colour, black is passed instead.
        SetHeavy(format, piece.colour.isValid() ? piece.colour : QColor(Qt::black));
    } else if (piece.bold) {
        format.setFontWeight(QFont::Bold);
    }
    if (piece.italic) {
        format.setFontItalic(true);
    }
    if (piece.underline) {
        format.setFontUnderline(true);
    }
    if (piece.strikeOut) {
        format.setFontStrikeOut(true);
    }
    if (piece.monospace) {
        // The static looks up the fixed-pitch family only once per process.
        static const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        format.setFontFamilies(QStringList{fixed});
        format.setFontFixedPitch(true);
    }
    return format;
}

QString LineText(const QString& text) {
    QString line = text;
    // Characters are replaced rather than removed, so the line keeps its length; "a\nb" becomes "a
    // b".
    for (QChar& ch : line) {
        if (ch == u'\n' || ch == u'\r' || ch == QChar::ParagraphSeparator ||
            ch == QChar::LineSeparator) {
            ch = u' ';
        } else if (ch == QChar(0xFDD0) || ch == QChar(0xFDD1)) {
            ch = QChar::ReplacementCharacter; // frame marks inside the document
        }
    }
    return line;
}

int LineCount(const QTextDocument& doc) {
    return HoldsNoLine(doc) ? 0 : doc.blockCount();
}

void DeleteOldestLines(QTextDocument& doc, int keep) {
    const int count = LineCount(doc);
    if (count <= keep) {
        return;
    }
    QTextCursor cursor(&doc);
    if (keep <= 0) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        // User state -1 drops the line mark, so the one empty block that remains holds no line.
        doc.firstBlock().setUserState(-1);
        return;
    }
    // Selects from the start up to the start of block count-keep. With 10 lines and keep 3, blocks
    // 0-6 go and block 7 becomes first, which then needs the mark because it may be empty.
    cursor.setPosition(doc.findBlockByNumber(count - keep).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    MarkFirstLine(doc);
}

void AppendLine(QTextDocument& doc, const QList<Piece>& pieces) {
    // One edit for the new line and its pieces: the view lays the line out once.
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    QTextCursor cursor = StartLine(doc);
    const QFont base = doc.defaultFont();
    for (const Piece& piece : pieces) {
        cursor.insertText(LineText(piece.text), PieceFormat(piece, base));
    }
    edit.endEditBlock();
}

void AppendLine(QTextDocument& doc, const QString& text, const QColor& colour) {
    AppendLine(doc, QList<Piece>{Piece{text, colour}});
}

QString PlainText(const QTextDocument& doc) {
    if (HoldsNoLine(doc)) {
        return {};
    }
    QString out;
    out.reserve(doc.characterCount());
    for (QTextBlock block = doc.firstBlock(); block.isValid(); block = block.next()) {
        // A line feed goes only between blocks, so the lines "a" and "b" give "a\nb" with no
        // trailing line feed.
        if (block != doc.firstBlock()) {
            out += QChar('\n');
        }
        out += block.text();
    }
    // Line separators left inside a block also become line feeds, so the result breaks lines only
    // with \n.
    out.replace(QChar::LineSeparator, QChar('\n'));
    return out;
}

} // namespace richtext
