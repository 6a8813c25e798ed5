#pragma once
// What a conversation log holds, kept in memory: its lines as text with runs of formats, so that
// a line is added without reading the file and a pane is filled without parsing it. LogFile
// writes the same lines as RTF, in the bytes WriteRtf gives for a document of these lines.

#include "RichText.h"
#include "RunFormat.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class QTextDocument;

namespace richtext {

// What a log file holds. Copies are cheap (the lists are shared) and may go to another thread.
struct LogText {
    struct Run {
        int length;
        int format; // into `formats`
    };
    struct Line {
        QString text;
        QList<Run> runs;
    };
    QList<Line> lines;
    QList<RunFormat> formats;
    RunFormat base; // the default font's attributes, which the file's header names
    // Every line added gets the next number; the oldest line kept has this one.
    qint64 firstSerial = 0;
};

class LogLines {
public:
    using Line = LogText::Line;
    using Run = LogText::Run;

    // Adds one line of pieces shown in `font`: what AppendLine gives in a document of that
    // default font, and what a log of it reads back as.
    void Append(const QList<Piece>& pieces, const QFont& font);
    // Adds a line of another log, in the formats it has there.
    void Append(const LogLines& from, qsizetype line);
    // Deletes the oldest lines until at most `keep` remain.
    void KeepNewest(int keep);
    void Clear();

    int Count() const { return int(text_.lines.size()); }
    const LogText& Text() const { return text_; }

    // Replaces the document's content with the lines, as loading their log would; the document's
    // default font and other settings stay.
    void Build(QTextDocument& doc) const;

private:
    // What sets a piece's look apart in one font.
    struct Style {
        QRgb colour;
        QRgb background;
        int flags;
        bool operator==(const Style&) const = default;
    };
    friend size_t qHash(const Style& style, size_t seed) {
        return qHashMulti(seed, style.colour, style.background, style.flags);
    }

    void UseFont(const QFont& font);
    int FormatOf(const RunFormat& format);
    int FormatOf(const Piece& piece, const QFont& font);
    void AddRun(Line& line, const QString& text, int format);
    void CompactFormats();

    LogText text_;
    QHash<RunFormat, int> formatIndex_;
    QHash<Style, int> styles_; // pieces' looks in `font_`, to formats
    std::optional<QFont> font_;
};

} // namespace richtext
