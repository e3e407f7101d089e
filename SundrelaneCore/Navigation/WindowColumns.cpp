/*
 * Pure width and height arithmetic for the side columns, holding no state between calls.
 */
#include "Navigation/WindowColumns.hpp"

#include <algorithm>

namespace sundrelane::WindowColumns {

double dragged(double startWidth, double translation, bool growsToTheRight, Range range) noexcept {
  const double offset = growsToTheRight ? translation : -translation;
  return std::clamp(startWidth + offset, range.lower, range.upper);
}

Drawn fitted(double windowWidth, std::optional<double> sidebarWidth, std::optional<double> panelWidth) noexcept {
  const double side = sidebarWidth.value_or(0);
  const double right = panelWidth.value_or(0);
  const double handles = (sidebarWidth ? handleWidth : 0) + (panelWidth ? handleWidth : 0);
  // Handles take their width before the columns share the rest: 800 wide with 252 and 316 leaves
  // 438, so they shrink to about 194 and 244.
  const double room = std::max(0.0, windowWidth - minimumPageWidth - handles);
  const double wanted = side + right;
  if (wanted <= room || wanted <= 0) return {side, right};
  const double scale = room / wanted;
  return {side * scale, right * scale};
}

double sidebarCalendarHeight(double room, double calendarHeight) noexcept {
  // The inner max keeps the upper bound from dropping below 0, which std::clamp requires.
  return std::clamp(room - minimumPlacesHeight, 0.0, std::max(calendarHeight, 0.0));
}

}  // namespace sundrelane::WindowColumns
