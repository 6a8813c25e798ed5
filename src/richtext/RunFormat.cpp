/*
 * Carries character attributes between Qt's font and format types and RunFormat. Reading goes
 * through a QFont, with a QTextCharFormat first resolved against the document's default font.
 * Writing back builds a format that sets only what differs from that font, with both directions
 * measuring size through HalfPointsOf. A run at the default size therefore comes back with no
 * explicit size, and the hash lets RunFormat key Qt hash tables.
 */
#include "RunFormat.h"

#include <QBrush>
#include <QHashFunctions>
#include <QPen>
#include <QStringList>

#include <cmath>

namespace richtext {

namespace {

// Pixels: thickens each stroke by about a pixel, as a heavier face would.
constexpr qreal kHeavyOutline = 0.8;

} // namespace

size_t qHash(const RunFormat& run, size_t seed) {
    // Validity counts as its own bit. An invalid colour and a valid transparent black both hash
    // rgba 0, but their flags differ by 16.
    const int flags = (run.bold ? 1 : 0) | (run.italic ? 2 : 0) | (run.underline ? 4 : 0) |
                      (run.strikeOut ? 8 : 0) | (run.colour.isValid() ? 16 : 0) |
                      (run.documentFont ? 32 : 0) | (run.background.isValid() ? 64 : 0) |
                      (run.heavy ? 128 : 0);
    return qHashMulti(seed, run.family, run.halfPoints, flags,
                      run.colour.isValid() ? run.colour.rgba() : 0u,
                      run.background.isValid() ? run.background.rgba() : 0u);
}

// pointSizeF is -1 for fonts sized in pixels, which then count as 12 pt. Sizes round to the
// nearest half point, clamped to at least 1: 10.5 pt gives 21, and 0.2 pt rounds to 0 and becomes
// 1.
int HalfPointsOf(const QFont& font) {
    const qreal points = font.pointSizeF();
    if (points <= 0) {
        return 24;
    }
    return std::max(1, static_cast<int>(std::lround(points * 2)));
}

RunFormat FormatOfFont(const QFont& font) {
    RunFormat run;
    run.family = font.family();
    run.halfPoints = HalfPointsOf(font);
    run.bold = font.bold();
    // Only weights above Bold count as heavy, such as the Black weight that SetHeavy sets. Such a
    // font also reports bold(), so a heavy run reads back as bold too.
    run.heavy = font.weight() > QFont::Bold;
    run.italic = font.italic();
    run.underline = font.underline();
    run.strikeOut = font.strikeOut();
    return run;
}

RunFormat EffectiveFormat(const QTextCharFormat& format, const QFont& defaultFont) {
    // resolve fills every font property the format leaves unset from the default font.
    RunFormat run = FormatOfFont(format.font().resolve(defaultFont));
    // With no foreground brush, or an empty one, the colour stays invalid, meaning the automatic
    // colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QBrush brush = format.foreground();
        if (brush.style() != Qt::NoBrush) {
            run.colour = brush.color();
        }
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush)) {
        const QBrush brush = format.background();
        if (brush.style() != Qt::NoBrush) {
            run.background = brush.color();
        }
    }
    return run;
}

void SetHeavy(QTextCharFormat& format, const QColor& colour) {
    format.setFontWeight(QFont::Black);
    // The pen width is in pixels.
    format.setTextOutline(QPen(colour, kHeavyOutline));
}

QTextCharFormat CharFormatFor(const RunFormat& run, const QFont& defaultFont) {
    QTextCharFormat format;
    if (run.colour.isValid()) {
        format.setForeground(run.colour);
    }
    if (run.background.isValid()) {
        format.setBackground(run.background);
    }
    // Plain text keeps only its colours. Every font attribute is left unset, so the default font
    // decides them.
    if (run.documentFont) {
        return format;
    }
    if (!run.family.isEmpty() && run.family != defaultFont.family()) {
        format.setFontFamilies(QStringList{run.family});
    }
    if (run.halfPoints != HalfPointsOf(defaultFont)) {
        // Half points convert back exactly: 21 becomes 10.5 pt.
        format.setFontPointSize(run.halfPoints / 2.0);
    }
    // Heavy already sets the Black weight, so bold is not checked for it. The outline falls back
    // to black when the run uses the automatic colour.
    if (run.heavy) {
        SetHeavy(format, run.colour.isValid() ? run.colour : QColor(Qt::black));
    } else if (run.bold != defaultFont.bold()) {
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    }
    if (run.italic != defaultFont.italic()) {
        format.setFontItalic(run.italic);
    }
    if (run.underline != defaultFont.underline()) {
        format.setFontUnderline(run.underline);
    }
    if (run.strikeOut != defaultFont.strikeOut()) {
        format.setFontStrikeOut(run.strikeOut);
    }
    return format;
}

} // namespace richtext
