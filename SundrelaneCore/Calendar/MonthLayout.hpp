#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Calendar/CalendarEvent.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "Platform/Dates.hpp"

namespace sundrelane {

// One month page of the calendar views: the days of its grid and, for each, the occurrences that touch it,
// from a single expansion of the grid's whole range. A plain value; any thread.
struct MonthLayout {
  // The month grid (CalendarMath::monthGrid): 42 local day starts, fewer only where a zone skipped a day.
  std::vector<Date> days;
  // Every occurrence touching the grid, in the day list's order (start, then title, then event order).
  std::vector<EventOccurrence> occurrences;
  // Per day of `days`, positions in `occurrences`, in that order: exactly the occurrences that
  // CalendarMath::occurrencesOn gives for that day.
  std::vector<std::vector<std::uint32_t>> byDay;

  // A day with at least one occurrence: it shows the busy dot.
  bool busy(std::size_t day) const { return !byDay[day].empty(); }

  // The occurrences of grid day `day`, in order.
  std::vector<EventOccurrence> occurrencesOn(std::size_t day) const;

  // The grid position of the local day starting at `dayStart`, or -1 when the grid has no such day.
  std::ptrdiff_t indexOf(Date dayStart) const;
};

// The page of the month holding `month` for `events` under `calendar`. An occurrence spanning several days
// is listed on every grid day it overlaps, days of the neighbouring months included; one ending exactly at
// midnight is not listed on the day that begins then; an instant is listed on its own day. An empty grid
// (the calendar cannot lay out the month) gives an empty layout.
MonthLayout layOutMonth(Date month, const std::vector<CalendarEvent>& events, const LocalCalendar& calendar);

// The event lines a cell of the full calendar shows; the others are counted in "+N more".
inline constexpr std::size_t linesPerCell = 3;

// How many of a day's `count` occurrences go into "+N more": 0 for up to three.
constexpr std::int64_t moreCount(std::size_t count) noexcept {
  return count > linesPerCell ? static_cast<std::int64_t>(count - linesPerCell) : 0;
}

}  // namespace sundrelane
