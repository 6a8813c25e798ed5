#include "Palette.h"

#include "SystemColours.h"

namespace palette {

namespace {

struct Entry {
    const char* name;
    // #RRGGBB for fixed entries; -1 for desktop entries.
    int rgb;
    // System colour number for desktop entries; -1 for fixed entries.
    int systemColour;
};

constexpr Entry kEntries[kCount] = {
    {"clBlack", 0x000000, -1},
    {"clMaroon", 0x800000, -1},
    {"clGreen", 0x008000, -1},
    {"clOlive", 0x808000, -1},
    {"clNavy", 0x000080, -1},
    {"clPurple", 0x800080, -1},
    {"clTeal", 0x008080, -1},
    {"clGray", 0x808080, -1},
    {"clSilver", 0xC0C0C0, -1},
    {"clRed", 0xFF0000, -1},
    {"clLime", 0x00FF00, -1},
    {"clYellow", 0xFFFF00, -1},
    {"clBlue", 0x0000FF, -1},
    {"clFuchsia", 0xFF00FF, -1},
    {"clAqua", 0x00FFFF, -1},
    {"clWhite", 0xFFFFFF, -1},
    {"clMoneyGreen", 0xC0DCC0, -1},
    {"clSkyBlue", 0xA6CAF0, -1},
    {"clCream", 0xFFFBF0, -1},
    {"clMedGray", 0xA0A0A4, -1},
    {"clActiveBorder", -1, 10},
    {"clActiveCaption", -1, 2},
    {"clAppWorkSpace", -1, 12},
    {"clBackground", -1, 1},
    {"clBtnFace", -1, 15},
    {"clBtnHighlight", -1, 20},
    {"clBtnShadow", -1, 16},
    {"clBtnText", -1, 18},
    {"clCaptionText", -1, 9},
    {"clGradientActiveCaption", -1, 27},
    {"clGradientInactiveCaption", -1, 28},
    {"clGrayText", -1, 17},
    {"clHighlight", -1, 13},
    {"clHighlightText", -1, 14},
    {"clHotLight", -1, 26},
    {"clInactiveBorder", -1, 11},
    {"clInactiveCaption", -1, 3},
    {"clInactiveCaptionText", -1, 19},
    {"clInfoBk", -1, 24},
    {"clInfoText", -1, 23},
    {"clMenu", -1, 4},
    {"clMenuBar", -1, 30},
    {"clMenuHighlight", -1, 29},
    {"clMenuText", -1, 7},
    {"clScrollBar", -1, 0},
    {"cl3DDkShadow", -1, 21},
    {"cl3DLight", -1, 22},
    {"clWindow", -1, 5},
    {"clWindowFrame", -1, 6},
    {"clWindowText", -1, 8},
};

} // namespace

bool IsEntry(int index) {
    return index >= 0 && index < kCount;
}

QString Name(int index) {
    return IsEntry(index) ? QString::fromLatin1(kEntries[index].name) : QString();
}

QColor Colour(int index) {
    if (!IsEntry(index)) {
        return platform::ScrollBarColour();
    }
    const Entry& entry = kEntries[index];
    if (entry.systemColour >= 0) {
        return platform::SystemColour(entry.systemColour);
    }
    return QColor::fromRgb(static_cast<QRgb>(entry.rgb));
}

} // namespace palette
