/*
 * Converts between the last day a user sees for an all-day event and the stored end, the midnight
 * after it, and normalizes an event for saving. `shownEnd` and `storedEnd` are one calendar day
 * apart in opposite directions; `saved` expects the stored form.
 */
#include "Calendar/EventSheetRules.hpp"

#include <algorithm>
#include <chrono>

#include "Platform/Text.hpp"

namespace sundrelane::EventSheetRules {

std::string trimmedTitle(std::string_view title) { return Text::trimWhitespace(title); }

bool canSave(std::string_view title) { return !trimmedTitle(title).empty(); }

Date shownEnd(const CalendarEvent& event, const LocalCalendar& calendar) {
  if (!event.allDay) return event.end;
  return calendar.adding(CalendarUnit::day, -1, event.end).value_or(event.end);
}

Date storedEnd(Date picked, bool allDay, const LocalCalendar& calendar) {
  if (!allDay) return picked;
  return calendar.adding(CalendarUnit::day, 1, picked).value_or(picked);
}

bool lastDayBeforeStart(Date lastDay, Date start, const LocalCalendar& calendar) {
  return calendar.startOfDay(lastDay) < calendar.startOfDay(start);
}

CalendarEvent saved(CalendarEvent event, bool hasLastDay, Date lastDay, const LocalCalendar& calendar) {
  event.title = trimmedTitle(event.title);
  if (event.end < event.start) event.end = event.start;
  if (event.allDay) {
    event.start = calendar.startOfDay(event.start);
    const Date next = calendar.adding(CalendarUnit::day, 1, event.start).value_or(event.end);
    const Date endDay = calendar.startOfDay(event.end);
    // An all-day event on 10 June from 14:00 to 15:00 has `next` at 11 June 00:00 and `endDay` at
    // 10 June 00:00, so `next` wins; an end at 12 June 00:00 stays.
    event.end = std::max(next, endDay);
  }
  if (event.repeatRule != EventRepeat::none && hasLastDay) event.repeatUntil = calendar.startOfDay(lastDay);
  else event.repeatUntil.reset();
  return event;
}

}  // namespace sundrelane::EventSheetRules
