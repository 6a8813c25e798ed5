#pragma once
// The fixed palette behind every colour setting: 50 entries, each with the name its colour box
// shows. Entries 0 to 19 are fixed colours; entries 20 to 49 follow the desktop theme and are
// looked up each time their colour is asked for.

#include <QColor>
#include <QString>

namespace palette {

inline constexpr int kCount = 50;

// A colour setting without a chosen entry.
inline constexpr int kNoEntry = -1;

// True for 0 to 49.
bool IsEntry(int index);

// The entry's name as its colour box shows it ("Black", "Sky Blue", "Tooltip Background", ...);
// empty for no entry. Settings keep the entry's number, never its name.
QString Name(int index);

// The entry's colour now; for no entry (or any index outside the palette) the desktop's
// scroll-bar colour.
QColor Colour(int index);

} // namespace palette
