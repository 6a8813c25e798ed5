#include "LogLines.h"

#include "DocumentBuilder.h"

#include <QTextCursor>
#include <QTextDocument>

namespace richtext {

namespace {

// Formats no kept line uses any longer are dropped once the table has grown past this many, so
// that a long run of ever new colours cannot grow it without end.
constexpr qsizetype kMostFormats = 256;

enum StyleFlag {
    Bold = 1,
    Italic = 2,
    Underline = 4,
    StrikeOut = 8,
    Monospace = 16,
    Coloured = 32,
    Backed = 64
};

} // namespace

int LogLines::FormatOf(const RunFormat& format) {
    auto found = formatIndex_.constFind(format);
    if (found == formatIndex_.constEnd()) {
        text_.formats.append(format);
        found = formatIndex_.insert(format, int(text_.formats.size()) - 1);
    }
    return *found;
}

void LogLines::UseFont(const QFont& font) {
    if (!font_ || font != *font_) {
        font_ = font;
        text_.base = FormatOfFont(font);
        styles_.clear();
    }
}

int LogLines::FormatOf(const Piece& piece, const QFont& font) {
    const Style style{
        piece.colour.isValid() ? piece.colour.rgba() : 0u,
        piece.background.isValid() ? piece.background.rgba() : 0u,
        (piece.bold ? Bold : 0) | (piece.italic ? Italic : 0) | (piece.underline ? Underline : 0) |
            (piece.strikeOut ? StrikeOut : 0) | (piece.monospace ? Monospace : 0) |
            (piece.colour.isValid() ? Coloured : 0) | (piece.background.isValid() ? Backed : 0)};
    // A piece's format is worked out through a character format once per look and font.
    auto found = styles_.constFind(style);
    if (found == styles_.constEnd()) {
        found = styles_.insert(style, FormatOf(EffectiveFormat(PieceFormat(piece, font), font)));
    }
    return *found;
}

void LogLines::AddRun(Line& line, const QString& text, int format) {
    if (text.isEmpty()) {
        return;
    }
    if (!line.runs.isEmpty() && line.runs.back().format == format) {
        line.runs.back().length += int(text.size());
    } else {
        line.runs.append(Run{int(text.size()), format});
    }
    line.text += text;
}

void LogLines::Append(const QList<Piece>& pieces, const QFont& font) {
    UseFont(font); // the file's default font follows the pane's
    Line line;
    for (const Piece& piece : pieces) {
        // A NUL does not survive the file; line breaks would split the line.
        QString text = LineText(piece.text);
        text.remove(QChar(0));
        if (!text.isEmpty()) {
            AddRun(line, text, FormatOf(piece, *font_));
        }
    }
    text_.lines.append(std::move(line));
}

void LogLines::Append(const LogLines& from, qsizetype index) {
    const Line& source = from.text_.lines.at(index);
    Line line;
    line.text = source.text;
    for (const Run& run : source.runs) {
        line.runs.append(Run{run.length, FormatOf(from.text_.formats.at(run.format))});
    }
    text_.lines.append(std::move(line));
}

void LogLines::KeepNewest(int keep) {
    const qsizetype cut = text_.lines.size() - std::max(keep, 0);
    if (cut <= 0) {
        return;
    }
    text_.lines.remove(0, cut);
    text_.firstSerial += cut;
    if (text_.formats.size() > kMostFormats) {
        CompactFormats();
    }
}

void LogLines::Clear() {
    // The numbers move on even past an empty log: a cleared log's file is never continued.
    text_.firstSerial += text_.lines.size() + 1;
    text_.lines.clear();
    text_.formats.clear();
    formatIndex_.clear();
    styles_.clear();
}

void LogLines::CompactFormats() {
    const QList<RunFormat> old = std::move(text_.formats);
    text_.formats.clear();
    formatIndex_.clear();
    styles_.clear();
    for (Line& line : text_.lines) {
        for (Run& run : line.runs) {
            run.format = FormatOf(old.at(run.format));
        }
    }
}

void LogLines::Build(QTextDocument& doc) const {
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    const QFont defaultFont = doc.defaultFont();
    QList<QTextCharFormat> formats;
    formats.reserve(text_.formats.size());
    for (const RunFormat& format : text_.formats) {
        formats.append(CharFormatFor(format, defaultFont));
    }
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // Text of one format goes in at once, a line break included: fewer pieces to insert.
    QString pending;
    int pendingFormat = -1;
    const auto flush = [&] {
        if (!pending.isEmpty()) {
            cursor.insertText(pending,
                              pendingFormat < 0 ? QTextCharFormat() : formats.at(pendingFormat));
            pending.clear();
        }
    };
    for (qsizetype i = 0; i < text_.lines.size(); ++i) {
        const Line& line = text_.lines.at(i);
        if (i > 0) {
            pending += QChar::ParagraphSeparator;
        }
        qsizetype at = 0;
        for (const Run& run : line.runs) {
            if (run.format != pendingFormat) {
                flush();
                pendingFormat = run.format;
            }
            pending += QStringView(line.text).mid(at, run.length);
            at += run.length;
        }
    }
    flush();
    cursor.endEditBlock();
    if (!text_.lines.isEmpty()) {
        MarkFirstLine(doc);
    }
    doc.setUndoRedoEnabled(undo);
}

} // namespace richtext
