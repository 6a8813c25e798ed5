// RTF writer: one paragraph per block, a font table, a colour table of the colours used and the
// character attributes of every run. Every character outside printable ASCII is escaped, so text
// from a server can never become markup.

#include "RichText.h"
#include "RtfComposer.h"
#include "RunFormat.h"

#include <QHash>

#include <QTextBlock>
#include <QTextDocument>
#include <charconv>
#include <cstdio>
#include <iterator>

namespace richtext {

namespace {

// Longest escape of one UTF-16 code unit: "\u-32768\'3f".
constexpr qsizetype kMaxEscapeLength = 12;

// Without a temporary array: a line of formatted runs writes a number for each change.
void AppendNumber(QByteArray& out, int value) {
    char digits[12];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr - digits);
}

// Writes one UTF-16 code unit as RTF text at `out`; returns the end of what was written.
char* Escape(char* out, char16_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (unit >= 0x20 && unit < 0x7F) {
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            *out++ = '\\';
        }
        *out++ = static_cast<char>(unit);
        return out;
    }
    const auto put = [&out](const char* text) {
        while (*text != '\0') {
            *out++ = *text++;
        }
    };
    if (unit == u'\t') {
        put("\\tab ");
    } else if (unit == QChar::LineSeparator) {
        put("\\line ");
    } else if (unit < 0x80) {
        put("\\'");
        *out++ = kHex[unit >> 4];
        *out++ = kHex[unit & 0xF];
    } else {
        // \uN takes a signed 16-bit number; characters beyond the BMP go as their two
        // surrogates. The "?" after it is the one-character fallback that \uc1 readers skip,
        // written as a hex byte, which older readers take more reliably than a literal one.
        char number[8];
        const int length = std::snprintf(number, sizeof number, "%d", static_cast<int16_t>(unit));
        put("\\u");
        for (int i = 0; i < length; ++i) {
            *out++ = number[i];
        }
        put("\\'3f");
    }
    return out;
}

void AppendEscaped(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size() * kMaxEscapeLength);
    char* end = out.data() + start;
    for (const QChar ch : text) {
        end = Escape(end, ch.unicode());
    }
    out.resize(end - out.constData());
}

} // namespace

RtfComposer::RtfComposer(const QFont& defaultFont) : RtfComposer(FormatOfFont(defaultFont)) {}

RtfComposer::RtfComposer(const RunFormat& base) : base_(base) {
    baseState_.format = base_;
    baseState_.font = FontOf(base_.family);
}

int RtfComposer::FontOf(const QString& family) {
    auto found = fontIndex_.constFind(family);
    if (found != fontIndex_.constEnd()) {
        return *found;
    }
    fontIndex_.insert(family, int(fonts_.size()));
    fonts_.append(family);
    return int(fonts_.size()) - 1;
}

int RtfComposer::ColourOf(const QColor& colour) {
    if (!colour.isValid()) {
        return 0;
    }
    const QRgb rgb = colour.rgb();
    auto found = colourIndex_.constFind(rgb);
    if (found != colourIndex_.constEnd()) {
        return *found;
    }
    colours_.append(rgb);
    colourIndex_.insert(rgb, int(colours_.size()));
    return int(colours_.size());
}

void RtfComposer::Define(int key, const RunFormat& format) {
    Resolved resolved;
    resolved.format = format;
    resolved.font = FontOf(format.family);
    resolved.colour = ColourOf(format.colour);
    resolved.background = ColourOf(format.background);
    formats_.append(resolved);
    formatOfKey_.insert(key, formats_.size() - 1);
}

void RtfComposer::AddRun(QStringView text, int key) {
    const qsizetype to = formatOfKey_.value(key);
    if (to != state_) {
        AppendStateChange(state_ < 0 ? baseState_ : formats_.at(state_), formats_.at(to));
        state_ = to;
    }
    AppendEscaped(body_, text);
}

void RtfComposer::EndLine() {
    body_ += "\\par\n";
}

void RtfComposer::AppendStateChange(const Resolved& from, const Resolved& to) {
    QByteArray& out = body_;
    const qsizetype start = out.size();
    if (to.font != from.font) {
        out += "\\f";
        AppendNumber(out, to.font);
    }
    if (to.format.halfPoints != from.format.halfPoints) {
        out += "\\fs";
        AppendNumber(out, to.format.halfPoints);
    }
    if (to.format.bold != from.format.bold) {
        out += to.format.bold ? "\\b" : "\\b0";
    }
    if (to.format.heavy != from.format.heavy) {
        out += to.format.heavy ? "\\heavy" : "\\heavy0"; // a word other readers pass over
    }
    if (to.format.italic != from.format.italic) {
        out += to.format.italic ? "\\i" : "\\i0";
    }
    if (to.format.underline != from.format.underline) {
        out += to.format.underline ? "\\ul" : "\\ulnone";
    }
    if (to.format.strikeOut != from.format.strikeOut) {
        out += to.format.strikeOut ? "\\strike" : "\\strike0";
    }
    if (to.colour != from.colour) {
        out += "\\cf";
        AppendNumber(out, to.colour);
    }
    if (to.background != from.background) {
        out += "\\cb";
        AppendNumber(out, to.background);
    }
    if (out.size() != start) {
        out += ' ';
    }
}

QByteArray RtfComposer::Finish() const {
    return Header() + body_ + kRtfEnd;
}

QByteArray RtfComposer::Header() const {
    QByteArray out;
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        out += "{\\f";
        AppendNumber(out, i);
        out += "\\fnil\\fcharset0 ";
        // A semicolon ends the name; written as a hex byte it stays part of it.
        for (const QChar ch : fonts_.at(i)) {
            if (ch == u';') {
                out += "\\'3b";
            } else {
                AppendEscaped(out, QStringView(&ch, 1));
            }
        }
        out += ";}";
    }
    out += "}\n{\\colortbl ;";
    for (const QRgb rgb : colours_) {
        out += "\\red";
        AppendNumber(out, qRed(rgb));
        out += "\\green";
        AppendNumber(out, qGreen(rgb));
        out += "\\blue";
        AppendNumber(out, qBlue(rgb));
        out += ';';
    }
    out += "}\n\\pard\\plain\\f0\\fs";
    AppendNumber(out, base_.halfPoints);
    out += base_.bold ? "\\b" : "";
    out += base_.italic ? "\\i" : "";
    out += base_.underline ? "\\ul" : "";
    out += base_.strikeOut ? "\\strike" : "";
    out += '\n';
    return out;
}

QByteArray WriteRtf(const QTextDocument& doc) {
    const QFont defaultFont = doc.defaultFont();
    RtfComposer composer(defaultFont);
    const QString raw = doc.toRawText();
    const int lines = LineCount(doc);
    QTextBlock block = doc.firstBlock();
    for (int line = 0; line < lines && block.isValid(); ++line, block = block.next()) {
        // Fragments follow one another: their positions add up from the block's.
        qsizetype position = block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            const qsizetype length = fragment.length();
            const int key = fragment.charFormatIndex();
            if (!composer.Knows(key)) {
                composer.Define(key, EffectiveFormat(fragment.charFormat(), defaultFont));
            }
            composer.AddRun(QStringView(raw).mid(position, length), key);
            position += length;
        }
        composer.EndLine();
    }
    return composer.Finish();
}

} // namespace richtext
