/*
 * Reads the control-character formatting codes in message text into plain text plus runs of
 * formats. ReadFormatCodes scans for code units and copies the text between them through addText.
 * It keeps one running CodeFormat that each code updates: style codes toggle a flag, the reset
 * restores the defaults, and the two colour codes go through ReadColourPair with ReadNumber or
 * ReadHex as the reader. CodeColour maps colour numbers through the built-in table.
 */
#include "FormatCodes.h"

#include <array>
#include <optional>

namespace richtext {

namespace {

// 0-15: the classic colours; 16-98: the extended table.
constexpr std::array<QRgb, 99> kCodeColours = {
    0xffffff, 0x000000, 0x00007f, 0x009300, 0xff0000, 0x7f0000, 0x9c009c, 0xfc7f00, 0xffff00,
    0x00fc00, 0x009393, 0x00ffff, 0x0000fc, 0xff00ff, 0x7f7f7f, 0xd2d2d2,
    // 16-27
    0x470000, 0x472100, 0x474700, 0x324700, 0x004700, 0x00472c, 0x004747, 0x002747, 0x000047,
    0x2e0047, 0x470047, 0x47002a,
    // 28-39
    0x740000, 0x743a00, 0x747400, 0x517400, 0x007400, 0x007449, 0x007474, 0x004074, 0x000074,
    0x4b0074, 0x740074, 0x740045,
    // 40-51
    0xb50000, 0xb56300, 0xb5b500, 0x7db500, 0x00b500, 0x00b571, 0x00b5b5, 0x0063b5, 0x0000b5,
    0x7500b5, 0xb500b5, 0xb5006b,
    // 52-63
    0xff0000, 0xff8c00, 0xffff00, 0xb2ff00, 0x00ff00, 0x00ffa0, 0x00ffff, 0x008cff, 0x0000ff,
    0xa500ff, 0xff00ff, 0xff0098,
    // 64-75
    0xff5959, 0xffb459, 0xffff71, 0xcfff60, 0x6fff6f, 0x65ffc9, 0x6dffff, 0x59b4ff, 0x5959ff,
    0xc459ff, 0xff66ff, 0xff59bc,
    // 76-87
    0xff9c9c, 0xffd39c, 0xffff9c, 0xe2ff9c, 0x9cff9c, 0x9cffdb, 0x9cffff, 0x9cd3ff, 0x9c9cff,
    0xdc9cff, 0xff9cff, 0xff94d3,
    // 88-98
    0x000000, 0x131313, 0x282828, 0x363636, 0x4d4d4d, 0x656565, 0x818181, 0x9f9f9f, 0xbcbcbc,
    0xe2e2e2, 0xffffff};

// Shared by the scan loop and IsFormatCode, so both agree on which characters are codes.
bool IsCodeUnit(char16_t ch) {
    switch (ch) {
    case code::Bold:
    case code::Colour:
    case code::HexColour:
    case code::Reset:
    case code::Monospace:
    case code::Reverse:
    case code::Italic:
    case code::StrikeOut:
    case code::Underline:
        return true;
    default:
        return false;
    }
}

bool IsDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

// Reads up to two digits at `at`; -1 when there is none.
int ReadNumber(const QString& text, qsizetype& at) {
    int number = -1;
    // At most two digits are read, so a colour code followed by "123" takes colour 12 and leaves
    // "3" as text; the first digit replaces the -1 start value (-1, then 1, then 12).
    for (int digits = 0; digits < 2 && at < text.size() && IsDigit(text[at]); ++digits, ++at) {
        number = (number < 0 ? 0 : number * 10) + (text[at].unicode() - u'0');
    }
    return number;
}

// Reads six hex digits at `at`; invalid (and `at` unmoved) when they are not there.
QColor ReadHex(const QString& text, qsizetype& at) {
    if (at + 6 > text.size()) {
        return {};
    }
    bool ok = false;
    // The conversion must succeed and each of the six characters must also be a hex digit;
    // "12AB3G" fails, and `at` stays put.
    const uint rgb = QStringView(text).mid(at, 6).toUInt(&ok, 16);
    for (qsizetype i = at; ok && i < at + 6; ++i) {
        const char16_t c = text[i].unicode();
        ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }
    if (!ok) {
        return {};
    }
    at += 6;
    return QColor::fromRgb(rgb);
}

// After a colour: a comma followed by a background value, or the comma stays text.
template <typename ReadValue>
void ReadColourPair(const QString& text, qsizetype& at, CodeFormat& format, ReadValue read) {
    std::optional<QColor> foreground = read(at);
    if (!foreground) {
        format.foreground = QColor();
        format.background = QColor();
        return;
    }
    format.foreground = *foreground;
    // The comma is consumed only when a background value follows it. `after` is a scratch
    // position, so a failed read leaves `at` on the comma and the comma stays text. For "4,x", the
    // foreground is colour 4 and ",x" remains. Without a background value the earlier background
    // is kept.
    if (at + 1 < text.size() && text[at] == u',') {
        qsizetype after = at + 1;
        if (std::optional<QColor> background = read(after)) {
            format.background = *background;
            at = after;
        }
    }
}

} // namespace

QColor CodeColour(int number) {
    if (number < 0 || number >= int(kCodeColours.size())) {
        return {};
    }
    return QColor::fromRgb(kCodeColours[std::size_t(number)]);
}

CodedText ReadFormatCodes(const QString& text) {
    CodedText out;
    qsizetype first = 0;
    while (first < text.size() && !IsCodeUnit(text[first].unicode())) {
        ++first;
    }
    if (first == text.size()) {
        // Most lines have no codes at all.
        out.text = text;
        if (!text.isEmpty()) {
            out.runs.append(CodeRun{0, text.size(), {}});
        }
        return out;
    }
    out.text.reserve(text.size());
    CodeFormat format;
    // A stretch extends the last run when the current format equals that run's format. Toggling a
    // flag off and on again with no text between therefore still gives one run.
    const auto addText = [&](qsizetype from, qsizetype to) {
        if (to <= from) {
            return;
        }
        if (!out.runs.isEmpty() && out.runs.back().format == format) {
            out.runs.back().length += to - from;
        } else {
            out.runs.append(CodeRun{out.text.size(), to - from, format});
        }
        out.text += QStringView(text).mid(from, to - from);
    };
    // A missing number gives nullopt, which ReadColourPair treats as no value. A number past the
    // table gives an invalid QColor instead, so colour 99 still consumes its digits.
    const auto readNumber = [&](qsizetype& at) -> std::optional<QColor> {
        const int number = ReadNumber(text, at);
        if (number < 0) {
            return std::nullopt;
        }
        return CodeColour(number); // 99: invalid, the default colour
    };
    const auto readHex = [&](qsizetype& at) -> std::optional<QColor> {
        const QColor colour = ReadHex(text, at);
        return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
    };
    qsizetype start = 0;
    for (qsizetype at = first; at < text.size();) {
        const char16_t ch = text[at].unicode();
        if (!IsCodeUnit(ch)) {
            ++at;
            continue;
        }
        // Flushes the text before the code in the format that was in force for it, before the code
        // changes that format.
        addText(start, at);
        ++at;
        switch (ch) {
        case code::Bold:
            format.bold = !format.bold;
            break;
        case code::Italic:
            format.italic = !format.italic;
            break;
        case code::Underline:
            format.underline = !format.underline;
            break;
        case code::StrikeOut:
            format.strikeOut = !format.strikeOut;
            break;
        case code::Monospace:
            format.monospace = !format.monospace;
            break;
        case code::Reverse:
            format.reverse = !format.reverse;
            break;
        case code::Reset:
            format = CodeFormat{};
            break;
        case code::Colour:
            ReadColourPair(text, at, format, readNumber);
            break;
        case code::HexColour:
            ReadColourPair(text, at, format, readHex);
            break;
        default:
            break;
        }
        // Skips the code and any digits or hex value it read; the next stretch starts after them.
        start = at;
    }
    addText(start, text.size());
    return out;
}

bool IsFormatCode(QChar ch) {
    return IsCodeUnit(ch.unicode());
}

QString StripFormatCodes(const QString& text) {
    return ReadFormatCodes(text).text;
}

} // namespace richtext
