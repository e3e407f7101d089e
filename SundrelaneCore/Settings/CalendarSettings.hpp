#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sundrelane {

// The rules behind the calendar settings. Pure functions, any thread.
namespace CalendarSettings {

// One choice of the week-start picker: the stored value and its label.
struct WeekStartChoice {
  std::int64_t value;
  std::string_view label;
};

// The picker's choices in order: the computer's own first weekday (0), Sunday (1), Monday (2).
inline constexpr std::array<WeekStartChoice, 3> weekStartChoices{{
    {0, "The computer\u2019s setting"},
    {1, "Sunday"},
    {2, "Monday"},
}};

// The index of the choice that holds `weekStart`; nothing for any other stored value, which the calendars
// treat as the computer's own setting and no choice of the picker shows.
std::optional<std::size_t> weekStartIndex(std::int64_t weekStart) noexcept;

}  // namespace CalendarSettings

}  // namespace sundrelane
