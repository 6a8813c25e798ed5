#pragma once
// The character attributes a run of text keeps in files: colour, font family, size and style.

#include <QColor>
#include <QFont>
#include <QString>
#include <QTextCharFormat>

namespace richtext {

struct RunFormat {
    QString family;
    int halfPoints = 24; // RTF sizes are in half points; 12 pt is the RTF default
    bool bold = false;
    bool heavy = false; // heavier than bold: bold text within bold text
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor colour;     // invalid: the automatic (default) text colour
    QColor background; // invalid: none, the page shows through
    // Plain text has no font of its own: every font attribute comes from the document's
    // default font, whatever the fields above say.
    bool documentFont = false;

    bool operator==(const RunFormat& other) const = default;
};

size_t qHash(const RunFormat& run, size_t seed = 0);

// The attributes of `font` with the automatic colour.
RunFormat FormatOfFont(const QFont& font);

// The effective attributes of a run: what `format` sets, the rest from `defaultFont`.
RunFormat EffectiveFormat(const QTextCharFormat& format, const QFont& defaultFont);

// A character format that shows `run` in a document whose default font is `defaultFont`. Only
// attributes that differ from the default font are set, so a later change of the default font
// still reaches text that was written in it.
QTextCharFormat CharFormatFor(const RunFormat& run, const QFont& defaultFont);

// Half points of a font; fonts sized in pixels count as 12 pt.
int HalfPointsOf(const QFont& font);

// Makes `format` heavier than bold, so that bold text stands out within bold text: the heaviest
// weight, and an outline in the text's colour for fonts that have no face heavier than bold.
void SetHeavy(QTextCharFormat& format, const QColor& colour);

} // namespace richtext
