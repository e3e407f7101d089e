/*
 * Keeps the interface's English wording in one constant table, given out whole or looked up one
 * key at a time. Both ways read the same rows, so a changed text shows in both. Placeholders come
 * back unfilled, and the caller puts the value in.
 */
#include "Calendar/CalendarSheetTexts.hpp"

namespace sundrelane::CalendarSheetTexts {

namespace {

// Each key should appear once, since a lookup stops at the first match and a second row with the
// same key would be reached only through the whole table. Renaming a key means changing its
// readers too, because an unknown key yields empty text rather than an error. Long texts are
// adjacent literals that the compiler joins, so the space before a break must stay. "%1" is
// replaced without plural forms: 3 in "more" reads "+3 more". The shortcuts named in the texts are
// plain wording and must be edited by hand if the bindings change.
constexpr Word kWords[] = {
    // The review sheets.
    {"todoReviewTitle", "Action items found"},
    {"todoReviewExplanation", "From “%1”. Untick anything you don’t want, and change who each is for (empty means "
                              "you). Nothing is added until you approve."},
    {"who", "who"},
    {"addToList", "Add %1 to my list"},
    {"eventReviewTitle", "Dates found"},
    {"eventReviewExplanation",
     "From “%1”. Untick anything you don’t want; check each date. Nothing is added until you approve."},
    {"addToCalendar", "Add %1 to my calendar"},
    {"alreadyInCalendar", "Already in your calendar"},
    {"cancel", "Cancel"},
    // The event sheet.
    {"newEvent", "New event"},
    {"event", "Event"},
    {"title", "Title"},
    {"allDay", "All day"},
    {"starts", "Starts"},
    {"ends", "Ends"},
    {"repeat", "Repeat"},
    {"stopRepeating", "Stop repeating on a date"},
    {"lastDay", "Last day"},
    {"lastDayTooEarly", "The last day can’t be before the event starts: the event would never show. Choose a later "
                        "day or turn this off."},
    {"place", "Place (optional)"},
    {"notes", "Notes (optional)"},
    {"storedNote", "Stored only on this computer, encrypted. This calendar is not linked to iCloud, Google or any "
                   "other calendar."},
    {"delete", "Delete"},
    {"save", "Save"},
    // The date and time picker.
    {"previousMonth", "Previous month"},
    {"nextMonth", "Next month"},
    {"chooseDay", "Choose a day"},
    {"hour", "Hour"},
    {"minute", "Minute"},
    // The to-do panel.
    {"addPlaceholder", "Add a to-do…"},
    {"extract", "Add action items from this conversation"},
    {"extracting", "Reading the conversation…"},
    {"extractHelp",
     "Orvik reads the open conversation and proposes action items. You approve them before they are added."},
    {"show", "Show"},
    {"everyone", "Everyone"},
    {"mine", "Mine"},
    {"emptyList", "Nothing on your list yet."},
    {"done", "Done"},
    {"clearDone", "Clear done"},
    {"footer", "Your list is stored encrypted on this computer only. It is never synced or sent anywhere. Add one "
               "from anywhere with Alt+Ctrl+T."},
    {"markDone", "Mark as done"},
    {"markNotDone", "Mark as not done"},
    {"goBackHelp", "Go back to that conversation"},
    {"actionsHelp", "Move to the calendar, give to someone, or delete"},
    {"moveToCalendar", "Move to my calendar…"},
    {"giveTo", "Give to"},
    {"me", "Me"},
    {"someoneElse", "Someone else…"},
    {"giveTitle", "Give this to-do to…"},
    {"name", "Name"},
    {"give", "Give"},
    // The calendar panel and the full calendar.
    {"showCalendar", "Show the calendar"},
    {"foldCalendar", "Fold the calendar"},
    {"today", "Today"},
    {"goToToday", "Go to today"},
    {"addEvent", "Add an event"},
    {"openFullSize", "Open the calendar full size"},
    {"openFullSizeHelp", "Open the calendar full size (Ctrl+Y)"},
    {"showDayPlans", "Show this day’s plans"},
    {"foldDayPlans", "Fold away this day’s plans"},
    {"nothingPlanned", "Nothing planned."},
    {"nothingPlannedPage", "Nothing planned. Double-click a day to add an event."},
    {"edit", "Edit…"},
    {"closeFullSize", "Close the full calendar"},
    {"closeFullSizeHelp", "Close the full calendar (Ctrl+Y)"},
    {"storedShort", "Stored only on this computer, encrypted."},
    {"untitled", "Untitled"},
    {"more", "+%1 more"},
    {"repeats", "Repeats"},
};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run, with
// rows in the order written above.
std::span<const Word> words() { return kWords; }

std::string_view word(std::string_view key) noexcept {
  // Whole keys are compared, case included: "event" passes over "eventReviewTitle" and stops at
  // the row that gives "Event", while "Event" as a key finds nothing.
  for (const Word& w : kWords)
    if (w.key == key) return w.text;
  // This view's data pointer is null, so use its size and don't pass the pointer on as a C string.
  return {};
}

}  // namespace sundrelane::CalendarSheetTexts
