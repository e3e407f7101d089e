/*
 * Expands the events once over the whole grid and then hands each occurrence to the days it
 * touches. The days hold positions in the shared occurrence list instead of copies, so those
 * numbers hold only while that list keeps its order. Positions are handed out in ascending order,
 * which gives each day the list's order without a second sort.
 */
#include "Calendar/MonthLayout.hpp"

#include <algorithm>

#include "Calendar/CalendarMath.hpp"

namespace sundrelane {

std::vector<EventOccurrence> MonthLayout::occurrencesOn(std::size_t day) const {
  std::vector<EventOccurrence> out;
  out.reserve(byDay[day].size());
  for (const std::uint32_t position : byDay[day]) out.push_back(occurrences[position]);
  return out;
}

std::ptrdiff_t MonthLayout::indexOf(Date dayStart) const {
  const auto found = std::lower_bound(days.begin(), days.end(), dayStart);
  // Only an exact day start matches; a time later in the same day gives -1.
  return found != days.end() && *found == dayStart ? found - days.begin() : -1;
}

MonthLayout layOutMonth(Date month, const std::vector<CalendarEvent>& events, const LocalCalendar& calendar) {
  MonthLayout layout;
  layout.days = CalendarMath::monthGrid(month, calendar);
  if (layout.days.empty()) return layout;
  // Sized before the next early return, so each day can be indexed even when no occurrences are
  // computed.
  layout.byDay.resize(layout.days.size());
  const std::optional<Date> rangeEnd = calendar.startOfNextDay(layout.days.back());
  if (!rangeEnd) return layout;
  layout.occurrences = CalendarMath::occurrences(events, layout.days.front(), *rangeEnd, calendar);

  // Each occurrence goes to every day whose range it touches by the day list's own test: an occurrence of
  // positive length to the days it overlaps, an instant to the day it falls on.
  const std::size_t count = layout.days.size();
  const auto dayEnd = [&](std::size_t i) { return i + 1 < count ? layout.days[i + 1] : *rangeEnd; };
  for (std::size_t k = 0; k < layout.occurrences.size(); ++k) {
    const EventOccurrence& o = layout.occurrences[k];
    // An event whose end lies before its start counts as an instant.
    const Date::duration length = std::max(o.event.end - o.event.start, Date::duration::zero());
    const auto after = std::upper_bound(layout.days.begin(), layout.days.end(), o.start);
    // The last day starting at or before the occurrence: a start equal to days[3] makes
    // upper_bound point at 4, so i is 3. One that began before the grid enters at day 0.
    std::size_t i = after == layout.days.begin() ? 0 : static_cast<std::size_t>(after - layout.days.begin()) - 1;
    if (length == Date::duration::zero()) {
      if (layout.days[i] <= o.start && o.start < dayEnd(i)) layout.byDay[i].push_back(static_cast<std::uint32_t>(k));
      continue;
    }
    for (; i < count && layout.days[i] < o.start + length; ++i)
      if (dayEnd(i) > o.start) layout.byDay[i].push_back(static_cast<std::uint32_t>(k));
  }
  return layout;
}

}  // namespace sundrelane
