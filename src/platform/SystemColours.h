#pragma once
// Desktop colours by their classic system colour number (0 scroll bar, 5 window background, 13
// selection background, ...). Each number maps to the theme's palette role of the same meaning and
// is looked up when asked, so a change of theme shows in the next colour read.

#include <QColor>

namespace platform {

// The desktop's current colour for system colour `number`; an invalid colour for a number that
// names no colour.
QColor SystemColour(int number);

// The scroll-bar colour: what a colour setting without a chosen entry shows.
inline QColor ScrollBarColour() {
    return SystemColour(0);
}

} // namespace platform
