#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Calendar/CalendarEvent.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "Platform/Dates.hpp"

// The rules the calendar panel and the full calendar share: the week start of their calendar, the new
// events they propose and the names of months, days and weekdays they show. Pure; any thread.
namespace sundrelane::CalendarViewRules {

// The first weekday (LocalCalendar's numbering) for the week-start setting: 1 Sunday, 2 Monday, and 0 (the
// locale's own) for every other value.
int firstWeekday(std::int64_t weekStart) noexcept;

// The panel's new event, on the local day holding `selectedDay`: when that day is today (by `now`), at the
// next whole hour kept within 08:00 to 22:00; on any other day at 09:00. The hour is a wall time, so a
// daylight-saving change earlier that day does not move it; an hour the clock skips moves on by the gap's
// length, and on a day without such a time at all the event starts at the day's start. One
// hour long, untitled, not all-day, no repeat, a fresh id. Throws only what CalendarEvent::make throws.
CalendarEvent panelNewEvent(Date selectedDay, Date now, const LocalCalendar& calendar);

// The full calendar's new event: 09:00 to 10:00 on the local day holding `day`, today included; otherwise
// as panelNewEvent.
CalendarEvent pageNewEvent(Date day, const LocalCalendar& calendar);

// The month holding `date` by its full name and year in the calendar locale's own order and words
// ("March 2025", "März 2025"), in the calendar's time zone.
std::string monthTitle(Date date, const LocalCalendar& calendar);

// The day holding `date` as its weekday's full name, abbreviated month and day number in the calendar
// locale's own order and words ("Monday, Mar 3"), in the calendar's time zone.
std::string dayTitle(Date date, const LocalCalendar& calendar);

// The seven stand-alone weekday names of the calendar's locale, from its first weekday on: the very short
// form ("M", "T", ...) with `narrow`, the short one ("Mon", "Tue", ...) without. Empty when the locale's
// names cannot be had.
std::vector<std::string> weekdayNames(const LocalCalendar& calendar, bool narrow);

}  // namespace sundrelane::CalendarViewRules
