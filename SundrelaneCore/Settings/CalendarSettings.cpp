/*
 * Finds the picker row of a stored week start by a linear search: 2 gives index 2, 7 gives
 * nothing.
 */
#include "Settings/CalendarSettings.hpp"

namespace sundrelane::CalendarSettings {

std::optional<std::size_t> weekStartIndex(std::int64_t weekStart) noexcept {
  for (std::size_t i = 0; i < weekStartChoices.size(); ++i)
    if (weekStartChoices[i].value == weekStart) return i;
  return std::nullopt;
}

}  // namespace sundrelane::CalendarSettings
