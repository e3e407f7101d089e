/*
 * Checks how the text of a to-do becomes a proposed calendar event, and how a message asking for
 * the calendar is matched to the single to-do it means. Each test runs a table of cases through
 * one of the static functions of CalendarActions and labels failures with the case's text or name.
 * The functions that read dates get "now" as an argument, so no result depends on the day the
 * tests run. Event times are compared as local wall-clock text, so the calendar, "now" and the
 * printed text must share one zone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Calendar/CalendarActions.hpp"
#include "Palette/PaletteRanking.hpp"
#include "support/LocalTimes.hpp"

namespace calendar_actions_tests {

using namespace sundrelane;
using orvik::test::localText;
using orvik::test::localTime;

namespace {

constexpr const char* kZone = "America/New_York";

// The optional fields stay empty and the date is a fixed Date{}, so the cases choose nothing but
// the text and the done flag.
TodoItem todo(std::string text, bool done = false) {
  TodoItem item = TodoItem::make(std::move(text), std::nullopt, std::nullopt, std::nullopt, Date{});
  item.done = done;
  return item;
}

}  // namespace

TEST(CalendarActions, ATodoBecomesATimedOrAllDayEventWithACleanTitle) {
  const LocalCalendar calendar(kZone, "en_US");
  const Date now = localTime(kZone, 2026, 6, 10, 10, 0);  // a Wednesday
  struct Case {
    const char* text;
    const char* title;
    const char* start;
    const char* end;
    bool allDay;
  };
  // Dates look forward from that Wednesday: Friday is the 12th, "the 1st" is 1 July, and 3/14,
  // already past, falls in 2027. A clock time gives a one-hour event; without one the event runs
  // from local midnight to the next, even for "afternoon" and "tonight". The joining words by, on
  // and at go with the date, while "for" and "before" stay in the title. If removing the date
  // would leave nothing, the title is the original text with its blanks, as in "  tomorrow  ".
  const std::vector<Case> cases{
      {"Call the dentist tomorrow at 3pm", "Call the dentist", "2026-06-11 15:00", "2026-06-11 16:00", false},
      {"Water the plants", "Water the plants", "2026-06-10 00:00", "2026-06-11 00:00", true},
      {"  Water the plants \n", "Water the plants", "2026-06-10 00:00", "2026-06-11 00:00", true},
      {"Submit report by Friday", "Submit report", "2026-06-12 00:00", "2026-06-13 00:00", true},
      {"Lunch with Simon on Friday", "Lunch with Simon", "2026-06-12 00:00", "2026-06-13 00:00", true},
      {"Call Jon tomorrow", "Call Jon", "2026-06-11 00:00", "2026-06-12 00:00", true},
      {"Meet at noon", "Meet", "2026-06-10 12:00", "2026-06-10 13:00", false},
      {"Pick up Lily at 5:30 today", "Pick up Lily", "2026-06-10 17:30", "2026-06-10 18:30", false},
      {"Standup, tomorrow 9am", "Standup", "2026-06-11 09:00", "2026-06-11 10:00", false},
      {"Deadline:  Friday  17:00", "Deadline", "2026-06-12 17:00", "2026-06-12 18:00", false},
      {"Pay rent at the office on the 1st", "Pay rent at the office", "2026-07-01 00:00", "2026-07-02 00:00", true},
      {"Write notes tomorrow afternoon", "Write notes", "2026-06-11 00:00", "2026-06-12 00:00", true},
      {"Dinner with Sam tonight", "Dinner with Sam", "2026-06-10 00:00", "2026-06-11 00:00", true},
      {"Book flights for 3/14", "Book flights for", "2027-03-14 00:00", "2027-03-15 00:00", true},
      {"Tomorrow", "Tomorrow", "2026-06-11 00:00", "2026-06-12 00:00", true},
      {"  tomorrow  ", "  tomorrow  ", "2026-06-11 00:00", "2026-06-12 00:00", true},
      {"Renew passport before March 3", "Renew passport before", "2027-03-03 00:00", "2027-03-04 00:00", true},
  };
  for (const Case& c : cases) {
    const ProposedEvent event = CalendarActions::event(c.text, now, calendar);
    EXPECT_EQ(event.title, c.title) << c.text;
    EXPECT_EQ(localText(event.start, kZone), c.start) << c.text;
    EXPECT_EQ(localText(event.end, kZone), c.end) << c.text;
    EXPECT_EQ(event.allDay, c.allDay) << c.text;
  }
}

// In Havana the clock jumps from 00:00 to 01:00 on 9 March 2025, so that day starts at 01:00 and
// lasts 23 hours. Adding 24 hours to the start would end the event at 01:00 on the 10th, an hour
// into the next day.
TEST(CalendarActions, AllDayEventsSpanTheLocalDayWhereMidnightIsSkipped) {
  const char* havana = "America/Havana";
  const LocalCalendar calendar(havana, "en_US");
  const ProposedEvent event = CalendarActions::event("Clean the car tomorrow", localTime(havana, 2025, 3, 8, 10), calendar);
  EXPECT_TRUE(event.allDay);
  EXPECT_EQ(localText(event.start, havana), "2025-03-09 01:00");
  EXPECT_EQ(localText(event.end, havana), "2025-03-10 00:00");
}

TEST(CalendarActions, HasTimeNamesClockTimesOnly) {
  // A number counts as a time only with am or pm, or with a colon and minutes, so "9" and "930" do
  // not. Noon and midnight must stand free of other letters: "12noon" passes because a digit comes
  // before it, while "afternoon", "forenoon" and "midnights" fail.
  const std::vector<std::pair<std::string, bool>> cases{
      {"9am", true},         {"9:30 p.m.", true},   {"10 am", true},        {"14:05", true},
      {"at noon", true},     {"midnight", true},    {"NOON", true},         {"12noon", true},
      {"9 A.M.", true},      {"3pm on Friday", true},
      {"9", false},          {"930", false},        {"afternoon", false},   {"this afternoon", false},
      {"midnights", false},  {"tomorrow", false},   {"", false},            {"forenoon", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CalendarActions::hasTime(text), expected) << text;
}

TEST(CalendarActions, SignificantWordsDropShortWordsStopWordsAndNumbers) {
  // Repeated words are kept, so "call" appears twice. Whole numbers are dropped with or without a
  // sign, up to 9223372036854775807, the largest signed 64-bit value; the twenty-digit one does
  // not fit and stays as a word. "3rd" and "-x" are not numbers and stay too.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"put the dentist call on the calendar", {"dentist", "call"}},
      {"call  x  call", {"call", "call"}},
      {"12 people 9223372036854775807 99999999999999999999", {"people", "99999999999999999999"}},
      {"-5 +7 -x 3rd", {"-x", "3rd"}},
      {"to-do todo please move it", {}},
      {"", {}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(CalendarActions::significantWords(text), words) << text;
  // Pins the length of the list, so adding or removing a stop word fails here even if no case
  // above uses that word. Such a change also alters which to-dos a message can match.
  EXPECT_EQ(CalendarActions::stopWords().size(), 30u);
}

TEST(CalendarActions, MoveTestPicksTheOneTodoTheMessageNames) {
  struct Case {
    const char* name;
    std::vector<TodoItem> todos;
    const char* message;
    std::optional<std::size_t> expected;  // index into todos
  };
  // The message must contain "calendar" once case and accents are folded, and the open to-do with
  // the most matching words wins. "passport" alone is one match against the three words of "Renew
  // passport application", which is too few, while "Groceries" has just one word to match. Words
  // match when one begins the other, as "call" does "calling", or through a shared stem: neither
  // "organize" nor "organization" begins the other. Equal best scores give no answer, because
  // picking one could move the wrong to-do.
  const std::vector<Case> cases{
      {"two matching words", {todo("Call the dentist"), todo("Pay rent")}, "put the dentist call on the calendar", 0},
      {"a tie gives none",
       {todo("Call the dentist"), todo("Pay rent"), todo("Call dentist back")},
       "put the dentist call on the calendar",
       std::nullopt},
      {"no calendar, no suggestion", {todo("Call the dentist")}, "put the dentist call on my schedule", std::nullopt},
      {"capitals and accents fold", {todo("Call the dentist")}, "Dentist call → CALENDÁR please", 0},
      {"calendar inside a longer word", {todo("Call the dentist")}, "dentist call, see calendars", 0},
      {"done to-dos never count", {todo("Call the dentist", true), todo("Pay rent")}, "dentist call calendar",
       std::nullopt},
      {"empty list", {}, "dentist call calendar", std::nullopt},
      {"one significant word is enough for a short to-do", {todo("Groceries")}, "add groceries to calendar", 0},
      {"a long to-do needs two matches",
       {todo("Renew passport application")},
       "passport on the calendar",
       std::nullopt},
      {"message words may extend to-do words", {todo("Call plumber")}, "calling the plumbers? calendar", 0},
      {"to-do words may extend message words",
       {todo("Dentistry appointment")},
       "dentist appoint calendar",
       0},
      {"a to-do word's stem starts a message word", {todo("Meetings prep")}, "put meeting prep in calendar", 0},
      {"a message word's stem starts a to-do word",
       {todo("Organize meeting")},
       "organization meetings calendar",
       0},
      {"stop words never match", {todo("Put the list in order")}, "put the list on the calendar", std::nullopt},
      {"numbers never match", {todo("Buy 3 tickets")}, "3 calendar", std::nullopt},
      {"the higher score wins over an earlier candidate",
       {todo("Call dentist"), todo("Call dentist about the crown")},
       "call dentist about crown calendar",
       1},
      {"an equal later score leaves the tie",
       {todo("Call dentist about the crown"), todo("Call dentist"), todo("dentist call")},
       "call dentist calendar",
       std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<TodoItem> got = CalendarActions::todoToMove(c.message, c.todos);
    if (!c.expected) {
      EXPECT_EQ(got, std::nullopt) << c.name;
    } else {
      // ASSERT leaves the test here on an empty result, since the next line dereferences it.
      ASSERT_TRUE(got) << c.name;
      // Compares the whole item with the one at the expected index, not just its text.
      EXPECT_EQ(*got, c.todos[*c.expected]) << c.name;
    }
  }
}

}  // namespace calendar_actions_tests
