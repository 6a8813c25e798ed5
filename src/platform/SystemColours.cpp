#include "SystemColours.h"

#include <QGuiApplication>
#include <QPalette>
#include <iterator>

namespace platform {

namespace {

struct RoleOf {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr auto Active = QPalette::Active;
constexpr auto Inactive = QPalette::Inactive;
constexpr auto Disabled = QPalette::Disabled;

// Indexed by system colour number; the desktop's title bars, borders and menus have no palette
// roles of their own, so they take the roles the toolkit paints them with.
constexpr RoleOf kRoles[] = {
    {Active, QPalette::Button},            // 0 scroll bar
    {Active, QPalette::Dark},              // 1 desktop background
    {Active, QPalette::Highlight},         // 2 active title bar
    {Inactive, QPalette::Highlight},       // 3 inactive title bar
    {Active, QPalette::Window},            // 4 menu background
    {Active, QPalette::Base},              // 5 window background
    {Active, QPalette::Shadow},            // 6 window frame
    {Active, QPalette::WindowText},        // 7 menu text
    {Active, QPalette::Text},              // 8 window text
    {Active, QPalette::HighlightedText},   // 9 title bar text
    {Active, QPalette::Window},            // 10 active window border
    {Inactive, QPalette::Window},          // 11 inactive window border
    {Active, QPalette::Mid},               // 12 application work space
    {Active, QPalette::Highlight},         // 13 selection background
    {Active, QPalette::HighlightedText},   // 14 selection text
    {Active, QPalette::Button},            // 15 button face
    {Active, QPalette::Dark},              // 16 button shadow
    {Disabled, QPalette::Text},            // 17 disabled text
    {Active, QPalette::ButtonText},        // 18 button text
    {Inactive, QPalette::HighlightedText}, // 19 inactive title bar text
    {Active, QPalette::Light},             // 20 button highlight
    {Active, QPalette::Shadow},            // 21 dark 3-D shadow
    {Active, QPalette::Midlight},          // 22 3-D light
    {Active, QPalette::ToolTipText},       // 23 tooltip text
    {Active, QPalette::ToolTipBase},       // 24 tooltip background
    {Active, QPalette::NoRole},            // 25 names no colour
    {Active, QPalette::Link},              // 26 hot-tracked item
    {Active, QPalette::Highlight},         // 27 active title bar gradient
    {Inactive, QPalette::Highlight},       // 28 inactive title bar gradient
    {Active, QPalette::Highlight},         // 29 highlighted menu item
    {Active, QPalette::Window},            // 30 menu bar
};

} // namespace

QColor SystemColour(int number) {
    if (number < 0 || number >= static_cast<int>(std::size(kRoles)) ||
        kRoles[number].role == QPalette::NoRole) {
        return {};
    }
    return QGuiApplication::palette().color(kRoles[number].group, kRoles[number].role);
}

} // namespace platform
