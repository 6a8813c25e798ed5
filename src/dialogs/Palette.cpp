/*
 * Maps a palette index to a display name and a colour through a table of 50 entries, each holding
 * either a fixed RGB value or a system colour number. A system colour is resolved through
 * platform::SystemColour on every call to Colour, so it follows the desktop's current theme. For
 * any index outside the table, kNoEntry included, Name gives an empty string and Colour falls back
 * to platform::ScrollBarColour.
 */
#include "Palette.h"

#include "SystemColours.h"

namespace palette {

namespace {

// In every row of kEntries exactly one of rgb and systemColour is -1, and Colour tests
// systemColour first.
struct Entry {
    const char* name; // as the user reads it
    // #RRGGBB for fixed entries; -1 for desktop entries.
    int rgb;
    // System colour number for desktop entries; -1 for fixed entries.
    int systemColour;
};

// A row's position is the entry number that settings store, so inserting or reordering rows
// changes the colour that saved settings show.
constexpr Entry kEntries[kCount] = {
    {"Black", 0x000000, -1},
    {"Maroon", 0x800000, -1},
    {"Green", 0x008000, -1},
    {"Olive", 0x808000, -1},
    {"Navy", 0x000080, -1},
    {"Purple", 0x800080, -1},
    {"Teal", 0x008080, -1},
    {"Gray", 0x808080, -1},
    {"Silver", 0xC0C0C0, -1},
    {"Red", 0xFF0000, -1},
    {"Lime", 0x00FF00, -1},
    {"Yellow", 0xFFFF00, -1},
    {"Blue", 0x0000FF, -1},
    {"Fuchsia", 0xFF00FF, -1},
    {"Aqua", 0x00FFFF, -1},
    {"White", 0xFFFFFF, -1},
    {"Money Green", 0xC0DCC0, -1},
    {"Sky Blue", 0xA6CAF0, -1},
    {"Cream", 0xFFFBF0, -1},
    {"Medium Gray", 0xA0A0A4, -1},
    {"Active Border", -1, 10},
    {"Active Title Bar", -1, 2},
    {"Application Workspace", -1, 12},
    {"Desktop", -1, 1},
    {"Button Face", -1, 15},
    {"Button Highlight", -1, 20},
    {"Button Shadow", -1, 16},
    {"Button Text", -1, 18},
    {"Title Bar Text", -1, 9},
    {"Active Title Gradient", -1, 27},
    {"Inactive Title Gradient", -1, 28},
    {"Disabled Text", -1, 17},
    {"Selection", -1, 13},
    {"Selection Text", -1, 14},
    {"Link", -1, 26},
    {"Inactive Border", -1, 11},
    {"Inactive Title Bar", -1, 3},
    {"Inactive Title Bar Text", -1, 19},
    {"Tooltip Background", -1, 24},
    {"Tooltip Text", -1, 23},
    {"Menu Background", -1, 4},
    {"Menu Bar", -1, 30},
    {"Menu Selection", -1, 29},
    {"Menu Text", -1, 7},
    {"Scroll Bar", -1, 0},
    {"3D Dark Shadow", -1, 21},
    {"3D Light", -1, 22},
    {"Window Background", -1, 5},
    {"Window Frame", -1, 6},
    {"Window Text", -1, 8},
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
    // The table holds 0xRRGGBB without an alpha byte, and QColor::fromRgb(QRgb) makes the colour
    // opaque, so 0x800000 gives opaque (128, 0, 0).
    return QColor::fromRgb(static_cast<QRgb>(entry.rgb));
}

} // namespace palette
