// RTF writer: one paragraph per block, a font table, a colour table of the colours used and the
// character attributes of every run. Every character outside printable ASCII is escaped, so text
// from a server can never become markup.

#include "RichText.h"
#include "RunFormat.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>

namespace richtext {

namespace {

void AppendNumber(QByteArray& out, int value) {
    out += QByteArray::number(value);
}

// Escapes one UTF-16 code unit as RTF text.
void AppendEscaped(QByteArray& out, char16_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (unit == u'\\' || unit == u'{' || unit == u'}') {
        out += '\\';
        out += static_cast<char>(unit);
    } else if (unit == u'\t') {
        out += "\\tab ";
    } else if (unit == QChar::LineSeparator) {
        out += "\\line ";
    } else if (unit < 0x20 || unit == 0x7F) {
        out += "\\'";
        out += kHex[unit >> 4];
        out += kHex[unit & 0xF];
    } else if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else {
        // \uN takes a signed 16-bit number; characters beyond the BMP go as their two
        // surrogates. The '?' is the one-byte fallback that \uc1 readers skip.
        out += "\\u";
        AppendNumber(out, static_cast<int16_t>(unit));
        out += '?';
    }
}

void AppendEscaped(QByteArray& out, const QString& text) {
    for (const QChar ch : text) {
        AppendEscaped(out, ch.unicode());
    }
}

struct Run {
    QString text;
    int format; // index into Tables::formats
};

// Fonts and colours in order of first use; font 0 is the document's default font and colour 0
// the automatic colour.
struct Tables {
    QList<RunFormat> formats;
    QHash<int, int> formatOfIndex; // document format index -> index into formats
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
};

void AppendStateChange(QByteArray& out, Tables& tables, const RunFormat& from,
                       const RunFormat& to) {
    const qsizetype start = out.size();
    if (to.family != from.family) {
        out += "\\f";
        AppendNumber(out, tables.FontOf(to.family));
    }
    if (to.halfPoints != from.halfPoints) {
        out += "\\fs";
        AppendNumber(out, to.halfPoints);
    }
    if (to.bold != from.bold) {
        out += to.bold ? "\\b" : "\\b0";
    }
    if (to.italic != from.italic) {
        out += to.italic ? "\\i" : "\\i0";
    }
    if (to.underline != from.underline) {
        out += to.underline ? "\\ul" : "\\ulnone";
    }
    if (to.strikeOut != from.strikeOut) {
        out += to.strikeOut ? "\\strike" : "\\strike0";
    }
    const int fromColour = tables.ColourOf(from.colour);
    const int toColour = tables.ColourOf(to.colour);
    if (toColour != fromColour) {
        out += "\\cf";
        AppendNumber(out, toColour);
    }
    if (out.size() != start) {
        out += ' ';
    }
}

} // namespace

QByteArray WriteRtf(const QTextDocument& doc) {
    const QFont defaultFont = doc.defaultFont();
    const RunFormat base = FormatOfFont(defaultFont);
    Tables tables;
    tables.FontOf(base.family);

    // The body comes first: it decides which fonts and colours the tables need.
    QByteArray body;
    body.reserve(doc.characterCount() + doc.blockCount() * 16);
    RunFormat state = base;
    const int lines = LineCount(doc);
    QTextBlock block = doc.firstBlock();
    for (int line = 0; line < lines && block.isValid(); ++line, block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            const int index = fragment.charFormatIndex();
            auto known = tables.formatOfIndex.constFind(index);
            if (known == tables.formatOfIndex.constEnd()) {
                tables.formats.append(EffectiveFormat(fragment.charFormat(), defaultFont));
                known = tables.formatOfIndex.insert(index, int(tables.formats.size()) - 1);
            }
            const RunFormat& format = tables.formats.at(*known);
            AppendStateChange(body, tables, state, format);
            state = format;
            AppendEscaped(body, fragment.text());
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
                AppendEscaped(out, ch.unicode());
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
