#pragma once
// The program's own fixed colours, in style-sheet notation, for the windows that share them.
// Unlike the system colours they do not follow the desktop's theme.

namespace platform {

// The light blue band behind the program's name and the main tool bar.
inline constexpr char kBannerColour[] = "rgb(198, 211, 239)";
// The dark blue of the program's name, a room's title and the message type beside the input.
inline constexpr char kHeadingColour[] = "navy";

} // namespace platform
