#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Calendar/CalendarEvent.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "Platform/Dates.hpp"

// The calendar's arithmetic: repeating events expanded into dated occurrences, a day's occurrences, the
// 42 days of a month page, the day's one-sentence summary and the long date title. Pure functions of their
// arguments (the calendar and locale are always passed in); any thread may call them at once.
namespace sundrelane::CalendarMath {

// How many repetitions of one event a single expansion tries, counted from the first repetition that can
// touch the range (not from the event's first start, so a series started long ago never stops showing).
inline constexpr int maxRepeatsChecked = 4000;

// Every occurrence touching the half-open range [from, to). An occurrence of positive length touches when it
// starts before `to` and ends after `from`; one of zero length (an event whose end is not after its start
// counts as zero) when it starts in [from, to).
//
// An event without a repeat rule gives at most its own start and stored end. A series steps by local days,
// weeks, months or years, each repetition computed from the first start in one step: month ends clamp
// (31 January, 28 February, 31 March), the local time of day holds across daylight-saving changes, and the
// series ends with the local day of `repeatUntil` (every repetition on that day is kept, none after it; a
// `repeatUntil` before the first start's day leaves no occurrence at all).
//
// Sorted by start, then by title (Unicode scalar order after NFC, case-sensitive), then by event order in
// `events` and step order.
std::vector<EventOccurrence> occurrences(const std::vector<CalendarEvent>& events, Date from, Date to,
                                         const LocalCalendar& calendar);

// The occurrences touching the local day that holds `day`, sorted as above. An event spanning several days
// is on every day it overlaps; one ending exactly at midnight is not on the day that begins then.
std::vector<EventOccurrence> occurrencesOn(Date day, const std::vector<CalendarEvent>& events,
                                           const LocalCalendar& calendar);

// The starts of 42 consecutive local days (six weeks) covering the month that holds `date`, beginning on the
// calendar's first weekday: the 1st itself when it falls on that weekday. A day that a zone skipped whole
// (Pacific/Apia, 30 December 2011) has no start and is left out.
std::vector<Date> monthGrid(Date date, const LocalCalendar& calendar);

// "A clear day. Nothing on the calendar, nothing waiting on your list.", "Nothing on the calendar. 3 to-dos
// waiting.", "1 event today." or "2 events today and 1 to-do waiting.", by which counts are zero.
std::string daySummary(std::int64_t events, std::int64_t todosOpen);

// The long title of the local day holding `date`. For an English `localeID`: "Monday, March 3rd, 2025" with
// the locale's weekday and month names; for any other locale, ICU's full date style of that locale (in the
// Gregorian calendar and the calendar's time zone), e.g. "Montag, 3. März 2025".
std::string foldedTitle(Date date, const LocalCalendar& calendar, std::string_view localeID);

// "th" when n modulo 100 is 11, 12 or 13; else "st", "nd", "rd" for n modulo 10 of 1, 2, 3; else "th"
// (also for 0 and every negative number).
std::string_view ordinalSuffix(std::int64_t n) noexcept;

}  // namespace sundrelane::CalendarMath
