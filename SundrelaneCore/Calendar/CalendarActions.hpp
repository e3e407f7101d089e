#pragma once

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
