#pragma once

#include <optional>

namespace sundrelane::WindowColumns {

// The widths a side column may take, in points, and the width a double-click on its handle restores.
struct Range {
  double lower = 0;
  double upper = 0;
  double defaultWidth = 0;
};

inline constexpr Range sidebar{200, 420, 252};
inline constexpr Range panel{260, 560, 316};

// Widths of the columns that slide in from a window edge, whatever the docked widths are.
inline constexpr double floatingSidebarWidth = 252;
inline constexpr double floatingPanelWidth = 316;

// The page width below which the docked columns are drawn narrower.
inline constexpr double minimumPageWidth = 360;
// The line a resize handle draws between a column and the page.
inline constexpr double handleWidth = 1;

// The width a drag leaves: `startWidth` plus the pointer's horizontal travel since the drag began (its sign
// turned for a column right of its handle), clamped into `range`. Fractions are kept.
double dragged(double startWidth, double translation, bool growsToTheRight, Range range) noexcept;

// The widths the docked columns are drawn at.
struct Drawn {
  double sidebar = 0;
  double panel = 0;

  bool operator==(const Drawn&) const = default;
};

// The drawn widths of the shown columns (absent: hidden, drawn 0 wide) in a window `windowWidth` wide.
// They are their stored widths while the page keeps minimumPageWidth; in a narrower window both shrink in
// proportion to leave the page that width, down to 0 when not even the page fits.
Drawn fitted(double windowWidth, std::optional<double> sidebarWidth, std::optional<double> panelWidth) noexcept;

// The height the sidebar keeps for its places (with the chat list and the Library tree) above the compact
// calendar: five rows.
inline constexpr double minimumPlacesHeight = 168;

// The height the sidebar's compact calendar is drawn at, when `room` is the height between the sidebar's
// header and what stands below the calendar and `calendarHeight` the calendar's own: its own height while
// the places keep minimumPlacesHeight, less in a shorter sidebar (the calendar then scrolls), down to 0.
double sidebarCalendarHeight(double room, double calendarHeight) noexcept;

}  // namespace sundrelane::WindowColumns
