#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Calendar/LocalCalendar.hpp"
#include "Calendar/ProposedEvent.hpp"
#include "Calendar/TodoItem.hpp"
#include "Platform/Dates.hpp"

// What links the to-do list to the calendar, all on the device. Pure functions; any thread.
namespace sundrelane::CalendarActions {

// How a model's list of events is read: the first `maxEventEntries` entries only, a timed entry lasting
// `defaultEventMinutes` unless it says otherwise, within 5 to 1440 minutes.
inline constexpr std::size_t maxEventEntries = 20;
inline constexpr std::int64_t defaultEventMinutes = 60;
inline constexpr std::int64_t minEventMinutes = 5;
inline constexpr std::int64_t maxEventMinutes = 1440;

// The events of a model's answer {"events":[{"title","start","minutes","allDay"}]} (`json`, the cut JSON
// text), read against `now` in `calendar`, in the answer's order. Never fails: JSON that does not decode
// into that shape (no "events" list, an entry that is no object, a key of the wrong kind) gives none.
// Of the first 20 entries, an entry is dropped when its title (trimmed) is empty or over 200 characters,
// it has no start, its start does not read, or the start lies outside [now - 1 day, now + 2 years]. A start
// of exactly 10 characters, or "allDay" true, reads "yyyy-MM-dd" (its first 10 characters) as a whole day
// from its start to the next day's; any other reads its first 16 characters as "yyyy-MM-ddTHH:mm" local
// time, lasting "minutes" clamped to 5-1440 (60 without).
std::vector<ProposedEvent> parseEvents(std::string_view json, Date now, const LocalCalendar& calendar);

// The event a to-do's text proposes. The first date or time in the text (DateFinder, read against `now`) is
// cut out of the title together with a closing " at ", " on " or " by "; a clock time makes a one-hour timed
// event at that moment, anything else an all-day event from the start of that day to the start of the next
// (today when the text names no date). A title left empty by the cut is the text as given; letter case is kept.
// "Call the dentist tomorrow at 3pm" gives "Call the dentist", tomorrow 15:00 to 16:00.
ProposedEvent event(std::string_view todoText, Date now, const LocalCalendar& calendar);

// Whether `text` names a clock time: "9am", "9:30 p.m.", "10 am", "14:05", "noon", "midnight". "noon" and
// "midnight" count only as whole words, so "afternoon" names none; a bare "9" or "930" names none either.
bool hasTime(std::string_view text);

// The 30 words that never count when matching a chat message against to-dos ("the", "calendar", "move", ...).
const std::unordered_set<std::string>& stopWords();

// The significant words of a folded text, in order with repeats: words split at spaces that have at least two
// characters, are no stop word and are not a whole number (an optional sign and digits within 64 bits).
std::vector<std::string> significantWords(std::string_view foldedText);

// The open to-do that a chat message asks to put on the calendar, if any: the message must contain "calendar"
// (after folding, also inside a longer word), and the to-do with the most significant words matching the
// message's wins (a word matches when one starts with the other, or with the other's stem of four or more
// characters). A to-do needs two matching words, or one when it has fewer than three; done to-dos never count;
// a tie for the best gives none.
std::optional<TodoItem> todoToMove(std::string_view message, const std::vector<TodoItem>& todos);

}  // namespace sundrelane::CalendarActions
