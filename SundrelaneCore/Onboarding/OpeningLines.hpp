#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "Calendar/LocalCalendar.hpp"
#include "Platform/Dates.hpp"

// The launch intro's line of the day: 48 calm lines, one per local calendar day, repeating in order. Pure
// functions; any thread.
namespace sundrelane::OpeningLines {

inline constexpr std::size_t count = 48;

// The lines, in the order the days take them.
extern const std::array<std::string_view, count> lines;

// The number of the local day holding `date` in `calendar`'s zone, counted from 2001-01-01 (day 0; the day
// before is -1). Worked out from the start of that local day plus the zone's offset at that moment (daylight
// saving included), so every moment of one day gives the same number, whatever the day's length.
std::int64_t dayNumber(Date date, const LocalCalendar& calendar);

// The line of the local day holding `date`: lines[dayNumber modulo 48], counted upwards for days before 2001.
std::string_view line(Date date, const LocalCalendar& calendar);

}  // namespace sundrelane::OpeningLines
