#pragma once

#include <string>
#include <string_view>

#include "Calendar/CalendarEvent.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "Platform/Dates.hpp"

// The rules of the event sheet: what its Ends picker shows of an all-day event, when Save is allowed, and
// what a save makes of the working copy. Pure; any thread; nothing throws but std::bad_alloc.
namespace sundrelane::EventSheetRules {

// The title with white space other than line breaks removed at both ends.
std::string trimmedTitle(std::string_view title);

// Save is allowed while the trimmed title is not empty.
bool canSave(std::string_view title);

// What the Ends picker shows: the end itself, or for an all-day event its last day, one calendar day
// before the stored end (the midnight after the last day). A calendar day, not 86,400 seconds, so that a
// last day next to a daylight-saving change still shows as itself.
Date shownEnd(const CalendarEvent& event, const LocalCalendar& calendar);

// The end to store for a date picked in the Ends picker: the picked moment, or for an all-day event one
// calendar day after it (the picked moment itself when that day cannot be formed).
Date storedEnd(Date picked, bool allDay, const LocalCalendar& calendar);

// Whether a last day of repeats falls on an earlier local day than the event's start: such a series would
// have no occurrence at all, so the sheet refuses it.
bool lastDayBeforeStart(Date lastDay, Date start, const LocalCalendar& calendar);

// What Save stores: the title trimmed; an end before the start moved to the start; an all-day event
// widened to whole local days (from the start of its first day to the start of the day after its last, at
// least one day); the last day of repeats the start of `lastDay`'s local day while the event repeats and
// `hasLastDay`, and cleared otherwise.
CalendarEvent saved(CalendarEvent event, bool hasLastDay, Date lastDay, const LocalCalendar& calendar);

}  // namespace sundrelane::EventSheetRules
