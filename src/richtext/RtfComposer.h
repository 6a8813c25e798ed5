#pragma once
// Composes RTF from lines of runs with their effective attributes. Both the document writer and
// the log file go through it, so the same text in the same attributes gives the same bytes.

#include "RunFormat.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringView>
#include <utility>

namespace richtext {

// What closes every file the composer writes.
inline constexpr char kRtfEnd[] = "}\n";

class RtfComposer {
public:
    explicit RtfComposer(const QFont& defaultFont);
    // `base`: the attributes of the default font, as FormatOfFont gives them.
    explicit RtfComposer(const RunFormat& base);

    // Names `format` by `key`: the runs added under that key take it.
    void Define(int key, const RunFormat& format);
    bool Knows(int key) const { return formatOfKey_.contains(key); }
    // Adds a run of a defined key to the current line.
    void AddRun(QStringView text, int key);
    // Ends the current line.
    void EndLine();
    // The whole file: header, font and colour tables, then the lines.
    QByteArray Finish() const;
    // The file's start: header, font and colour tables as the lines so far need them.
    QByteArray Header() const;
    // The lines added since the last call, leaving the composer where it was.
    QByteArray TakeBody() { return std::exchange(body_, {}); }
    // Fonts and colours the tables hold: the header changes only when this grows.
    qsizetype TableSize() const { return fonts_.size() + colours_.size(); }
    const RunFormat& Base() const { return base_; }

private:
    // A run's attributes with the table entries they use.
    struct Resolved {
        RunFormat format;
        int font = 0;
        int colour = 0;     // 0: the automatic colour
        int background = 0; // 0: none
    };

    int FontOf(const QString& family);
    int ColourOf(const QColor& colour);
    void AppendStateChange(const Resolved& from, const Resolved& to);

    RunFormat base_;
    Resolved baseState_;
    qsizetype state_ = -1; // the entry of formats_ the text is in; -1: baseState_
    QByteArray body_;
    QList<Resolved> formats_;
    QHash<int, qsizetype> formatOfKey_;
    // Fonts and colours in order of first use; font 0 is the default font, colour 0 automatic.
    QList<QString> fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colours_;
    QHash<QRgb, int> colourIndex_;
};

} // namespace richtext
