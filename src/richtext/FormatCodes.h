#pragma once
// Formatting codes in message text: bold, italic, underline, strikethrough, monospace, reverse,
// colours by number (0x03) and by hex value (0x04), and the reset that ends them all. One pure
// function reads them into plain text and runs of formatted text; the panes, the logs and saved
// files all take what it gives.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

namespace richtext {

struct CodeFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool monospace = false;
    bool reverse = false;
    QColor foreground{}; // invalid: the line's own colour
    QColor background{}; // invalid: the pane's own background

    bool operator==(const CodeFormat&) const = default;
};

// `length` characters of the plain text from `start` on, in one format.
struct CodeRun {
    qsizetype start = 0;
    qsizetype length = 0;
    CodeFormat format;

    bool operator==(const CodeRun&) const = default;
};

// Text with its codes read: the text without them, and runs that cover it in order, without
// gaps and without two neighbours of the same format. Empty text has no runs.
struct CodedText {
    QString text;
    QList<CodeRun> runs;
};

// Reads the codes of `text`. A colour code without a usable number turns the colours off; a
// comma after a colour that no digit follows is text; colour 99 is the default colour. Every
// character that is not part of a code stays in the text.
CodedText ReadFormatCodes(const QString& text);

// Whether `ch` is one of the codes.
bool IsFormatCode(QChar ch);

// The text without its codes.
QString StripFormatCodes(const QString& text);

// Colour `number` of the colour codes: 0-15 the classic colours, 16-98 the extended table.
// Invalid for any other number.
QColor CodeColour(int number);

// Characters the input box inserts for the formatting keys.
namespace code {
constexpr char16_t Bold = 0x02;
constexpr char16_t Colour = 0x03;
constexpr char16_t HexColour = 0x04;
constexpr char16_t Reset = 0x0F;
constexpr char16_t Monospace = 0x11;
constexpr char16_t Reverse = 0x16;
constexpr char16_t Italic = 0x1D;
constexpr char16_t StrikeOut = 0x1E;
constexpr char16_t Underline = 0x1F;
} // namespace code

} // namespace richtext
