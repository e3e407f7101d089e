/*
 * Works out proposed event times, month and day titles and weekday names from a LocalCalendar.
 * Both proposals choose a local hour and share one helper, which turns it into a one-hour event
 * and deals with hours the day lacks. Titles are left to the calendar's formatter, while weekday
 * names come from ICU's symbol tables and are rotated to the calendar's first weekday.
 */
#include "Calendar/CalendarViewRules.hpp"

#include <algorithm>
#include <chrono>

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>

namespace sundrelane::CalendarViewRules {

namespace {

CalendarEvent oneHourAt(Date dayOf, int hour, LocalCalendar::Cursor& cursor) {
  const LocalDay day = cursor.localDay(dayOf);
  const Date dayStart = cursor.startOfDay(dayOf);
  // No result at all is handled here; a result on another day is handled below.
  Date start = cursor.wallTime(day.year, day.month, day.day, hour, 0).value_or(dayStart);
  // A wall time the calendar moved onto another day (no such hour that day) falls back to the day's start.
  if (cursor.localDay(start) != day) start = dayStart;
  // The end is one elapsed hour after the start, not the next wall-clock hour.
  return CalendarEvent::make("", start, start + std::chrono::hours{1}, false);
}

// `floor` rounds towards the past even before 1970, where a plain cast would round towards zero.
UDate millisOf(Date date) {
  return static_cast<UDate>(std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count());
}

}  // namespace

std::string monthTitle(Date date, const LocalCalendar& calendar) { return calendar.formatted(date, "yMMMM"); }

std::string dayTitle(Date date, const LocalCalendar& calendar) { return calendar.formatted(date, "EEEEMMMd"); }

std::vector<std::string> weekdayNames(const LocalCalendar& calendar, bool narrow) {
  // `names` below points into this object, so it must stay alive until the names are copied.
  const std::shared_ptr<const icu::DateFormatSymbols> symbols =
      LocalCalendar::symbols(icu::Locale(calendar.localeID().c_str()).getName());
  if (!symbols) return {};
  std::int32_t count = 0;
  const icu::UnicodeString* names = symbols->getWeekdays(
      count, icu::DateFormatSymbols::STANDALONE, narrow ? icu::DateFormatSymbols::NARROW : icu::DateFormatSymbols::ABBREVIATED);
  if (count < 8) return {};  // index 1 is Sunday
  int first = calendar.firstWeekday();
  if (first < 1 || first > 7) first = 1;
  std::vector<std::string> out;
  for (int i = 0; i < 7; ++i) {
    std::string name;
    // ICU numbers the names 1 to 7. With `first` 2, i = 0 gives index 2 (Monday) and i = 6 wraps
    // to 1 (Sunday).
    out.push_back(names[(first - 1 + i) % 7 + 1].toUTF8String(name));
  }
  return out;
}

// Compared at 64 bits before the cast, so a huge setting cannot be cut down to 1 or 2.
int firstWeekday(std::int64_t weekStart) noexcept { return weekStart == 1 || weekStart == 2 ? int(weekStart) : 0; }

CalendarEvent panelNewEvent(Date selectedDay, Date now, const LocalCalendar& calendar) {
  LocalCalendar::Cursor cursor(calendar);
  int hour = 9;
  if (cursor.localDay(selectedDay) == cursor.localDay(now)) {
    UErrorCode status = U_ZERO_ERROR;
    cursor.icu().setTime(millisOf(now), status);
    const int current = cursor.icu().get(UCAL_HOUR_OF_DAY, status);
    // 14:20 proposes 15, 06:30 is raised from 7 to 8, and 23:10 is lowered from 24 to 22.
    hour = std::clamp(U_SUCCESS(status) ? current + 1 : 9, 8, 22);
  }
  return oneHourAt(selectedDay, hour, cursor);
}

CalendarEvent pageNewEvent(Date day, const LocalCalendar& calendar) {
  LocalCalendar::Cursor cursor(calendar);
  return oneHourAt(day, 9, cursor);
}

}  // namespace sundrelane::CalendarViewRules
