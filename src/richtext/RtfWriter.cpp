// RTF writer: one paragraph per block, a font table, a colour table of the colours used and the
// character attributes of every run. Every character outside printable ASCII is escaped, so text
// from a server can never become markup.

#include "RichText.h"
#include "RunFormat.h"

#include <QHash>

#include <QTextBlock>
#include <QTextDocument>
#include <cstdio>

namespace richtext {

namespace {

// Longest escape of one UTF-16 code unit: "\u-32768?".
constexpr qsizetype kMaxEscapeLength = 9;

void AppendNumber(QByteArray& out, int value) {
    out += QByteArray::number(value);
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
        // surrogates. The '?' is the one-byte fallback that \uc1 readers skip.
        char number[8];
        const int length = std::snprintf(number, sizeof number, "%d", static_cast<int16_t>(unit));
        put("\\u");
        for (int i = 0; i < length; ++i) {
            *out++ = number[i];
        }
        *out++ = '?';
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

// A run's attributes with the table entries they use.
struct Resolved {
    RunFormat format;
    int font = 0;
    int colour = 0; // 0: the automatic colour
};

// Fonts and colours in order of first use; font 0 is the document's default font and colour 0
// the automatic colour.
struct Tables {
    QList<Resolved> formats;
    QHash<int, qsizetype> formatOfIndex; // document format index -> index into formats
    QList<QString> fonts;
    QHash<QString, int> fontIndex;
    QList<QRgb> colours;
    QHash<QRgb, int> colourIndex;

    int FontOf(const QString& family) {
        auto found = fontIndex.constFind(family);
        if (found != fontIndex.constEnd()) {
            return *found;
        }
        fontIndex.insert(family, int(fonts.size()));
        fonts.append(family);
        return int(fonts.size()) - 1;
    }
    int ColourOf(const QColor& colour) {
        if (!colour.isValid()) {
            return 0;
        }
        const QRgb rgb = colour.rgb();
        auto found = colourIndex.constFind(rgb);
        if (found != colourIndex.constEnd()) {
            return *found;
        }
        colours.append(rgb);
        colourIndex.insert(rgb, int(colours.size()));
        return int(colours.size());
    }
    const Resolved& Resolve(const QTextFragment& fragment, const QFont& defaultFont) {
        const int index = fragment.charFormatIndex();
        auto known = formatOfIndex.constFind(index);
        if (known == formatOfIndex.constEnd()) {
            Resolved resolved;
            resolved.format = EffectiveFormat(fragment.charFormat(), defaultFont);
            resolved.font = FontOf(resolved.format.family);
            resolved.colour = ColourOf(resolved.format.colour);
            formats.append(resolved);
            known = formatOfIndex.insert(index, formats.size() - 1);
        }
        return formats.at(*known);
    }
};

void AppendStateChange(QByteArray& out, const Resolved& from, const Resolved& to) {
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
    if (out.size() != start) {
        out += ' ';
    }
}

} // namespace

QByteArray WriteRtf(const QTextDocument& doc) {
    const QFont defaultFont = doc.defaultFont();
    Tables tables;
    Resolved state;
    state.format = FormatOfFont(defaultFont);
    state.font = tables.FontOf(state.format.family);
    const RunFormat base = state.format;

    // The body comes first: it decides which fonts and colours the tables need.
    const QString raw = doc.toRawText();
    QByteArray body;
    body.reserve(raw.size() + raw.size() / 4 + doc.blockCount() * 16);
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
            const Resolved& format = tables.Resolve(fragment, defaultFont);
            AppendStateChange(body, state, format);
            state = format;
            AppendEscaped(body, QStringView(raw).mid(position, length));
            position += length;
        }
        body += "\\par\n";
    }

    QByteArray out;
    out.reserve(body.size() + 256);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < tables.fonts.size(); ++i) {
        out += "{\\f";
        AppendNumber(out, i);
        out += "\\fnil\\fcharset0 ";
        // A semicolon ends the name; written as a hex byte it stays part of it.
        for (const QChar ch : tables.fonts.at(i)) {
            if (ch == u';') {
                out += "\\'3b";
            } else {
                AppendEscaped(out, QStringView(&ch, 1));
            }
        }
        out += ";}";
    }
    out += "}\n{\\colortbl ;";
    for (const QRgb rgb : tables.colours) {
        out += "\\red";
        AppendNumber(out, qRed(rgb));
        out += "\\green";
        AppendNumber(out, qGreen(rgb));
        out += "\\blue";
        AppendNumber(out, qBlue(rgb));
        out += ';';
    }
    out += "}\n\\pard\\plain\\f0\\fs";
    AppendNumber(out, base.halfPoints);
    out += base.bold ? "\\b" : "";
    out += base.italic ? "\\i" : "";
    out += base.underline ? "\\ul" : "";
    out += base.strikeOut ? "\\strike" : "";
    out += '\n';
    out += body;
    out += "}\n";
    return out;
}

} // namespace richtext
