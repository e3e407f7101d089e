/*
 * Pins the rules that turn the fields of an event sheet into a stored CalendarEvent and back
 * again. Dates are built and read as Berlin wall-clock time in 2026, so the expectations do not
 * depend on the zone of the machine. Storing runs through storedEnd and then saved, showing
 * through shownEnd, and the cases put both on the days when the clocks change. An all-day end is
 * stored as the midnight after its last day, which is why the stored and the shown end lie one
 * calendar day apart.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Calendar/EventSheetRules.hpp"
#include "support/LocalTimes.hpp"

namespace event_sheet_rules_tests {

using namespace sundrelane;
using orvik::test::localText;
using orvik::test::localTime;

namespace {

constexpr const char* kZone = "Europe/Berlin";  // clocks go forward on 29 March 2026 and back on 25 October

// Leaving out hour and minute gives local midnight. The year is fixed because the short day, 29
// March, and the long day, 25 October, fall on these dates in 2026.
Date berlin(int month, int day, int hour = 0, int minute = 0) { return localTime(kZone, 2026, month, day, hour, minute); }

LocalCalendar calendar() { return LocalCalendar(kZone, "en_US"); }

// Leaves repeatUntil alone, so a test that needs one sets it on the returned event.
CalendarEvent event(Date start, Date end, bool allDay, EventRepeat rule = EventRepeat::none) {
  CalendarEvent e = CalendarEvent::make("Dentist", start, end, allDay);
  e.repeatRule = rule;
  return e;
}

}  // namespace

TEST(EventSheetRules, TitleLosesSpacesButKeepsLineBreaksAndBlankTitlesCannotBeSaved) {
  struct Case {
    std::string title;
    std::string trimmed;
    bool savable;
  };
  // Tabs, no-break spaces and em spaces are trimmed like plain spaces, but a line break ends the
  // trimming: " \nnote\n " loses one space at each end and keeps both breaks.
  const Case cases[] = {
      {"  word \t", "word", true},
      {"  ", "", false},
      {"\u00a0\u2003", "", false},
      {" \nnote\n ", "\nnote\n", true},
      {"two words", "two words", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EventSheetRules::trimmedTitle(c.title), c.trimmed) << c.title;
    EXPECT_EQ(EventSheetRules::canSave(c.title), c.savable) << c.title;
  }
}

TEST(EventSheetRules, SaveKeepsTheEndAfterTheStartAndWidensAllDayEventsToWholeDays) {
  struct Case {
    const char* what;
    Date start;
    Date end;
    bool allDay;
    std::string savedStart;
    std::string savedEnd;
  };
  // An end before the start is pulled up to the start for a timed event, which leaves it with no
  // length, but to one whole day for an all-day event. All-day ends are exclusive: 3 March 10:00
  // to 11:00 becomes 3 March 00:00 to 4 March 00:00, and Ends showing 5 March is saved as 6 March
  // 00:00.
  const Case cases[] = {
      {"timed, end before start", berlin(5, 4, 10), berlin(5, 4, 9), false, "2026-05-04 10:00", "2026-05-04 10:00"},
      {"timed, kept as it is", berlin(5, 4, 10), berlin(5, 4, 11, 30), false, "2026-05-04 10:00", "2026-05-04 11:30"},
      {"all day, Ends showing 5 March", berlin(3, 3, 9), EventSheetRules::storedEnd(berlin(3, 5), true, calendar()),
       true, "2026-03-03 00:00", "2026-03-06 00:00"},
      {"timed 10 to 11 switched to all day", berlin(3, 3, 10), berlin(3, 3, 11), true, "2026-03-03 00:00",
       "2026-03-04 00:00"},
      {"all day, end before start", berlin(3, 3, 10), berlin(3, 1, 10), true, "2026-03-03 00:00", "2026-03-04 00:00"},
      {"all day on the short day", berlin(3, 29, 12), EventSheetRules::storedEnd(berlin(3, 29), true, calendar()),
       true, "2026-03-29 00:00", "2026-03-30 00:00"},
      {"all day on the long day", berlin(10, 25), EventSheetRules::storedEnd(berlin(10, 25), true, calendar()), true,
       "2026-10-25 00:00", "2026-10-26 00:00"},
      {"all day over both changes", berlin(3, 28), EventSheetRules::storedEnd(berlin(10, 25), true, calendar()), true,
       "2026-03-28 00:00", "2026-10-26 00:00"},
  };
  for (const Case& c : cases) {
    const CalendarEvent saved = EventSheetRules::saved(event(c.start, c.end, c.allDay), false, c.start, calendar());
    // Local text exposes a day counted as 24 hours: from 29 March 00:00 that would end on 30 March
    // at 01:00, and from 25 October 00:00 at 23:00 on the same day.
    EXPECT_EQ(localText(saved.start, kZone), c.savedStart) << c.what;
    EXPECT_EQ(localText(saved.end, kZone), c.savedEnd) << c.what;
  }
}

TEST(EventSheetRules, AnAllDayEventsEndsPickerShowsItsLastDayAcrossDaylightSavingChanges) {
  struct Case {
    Date start;
    Date lastDay;
  };
  const Case cases[] = {
      {berlin(3, 3), berlin(3, 5)},
      {berlin(3, 28), berlin(3, 29)},  // the last day is 23 hours long
      {berlin(3, 29), berlin(3, 30)},
      {berlin(10, 25), berlin(10, 25)},  // 25 hours long
      {berlin(10, 24), berlin(10, 26)},
  };
  for (const Case& c : cases) {
    // The picker's day goes through storedEnd, saved and shownEnd and must come back as the same
    // midnight. For 29 March the stored end is 30 March 00:00; going back 24 hours from there
    // would land on 28 March 23:00 and show the wrong day.
    const CalendarEvent saved = EventSheetRules::saved(
        event(c.start, EventSheetRules::storedEnd(c.lastDay, true, calendar()), true), false, c.start, calendar());
    EXPECT_EQ(localText(EventSheetRules::shownEnd(saved, calendar()), kZone), localText(c.lastDay, kZone));
  }
  // A timed end passes through both functions unchanged, here even across the hour skipped on 29
  // March.
  const CalendarEvent timed = event(berlin(3, 29, 1), berlin(3, 29, 4), false);
  EXPECT_EQ(EventSheetRules::shownEnd(timed, calendar()), timed.end);
  EXPECT_EQ(EventSheetRules::storedEnd(berlin(3, 29, 4), false, calendar()), berlin(3, 29, 4));
}

TEST(EventSheetRules, TheLastDayOfRepeatsIsKeptOnlyWhileTheEventRepeatsAndIsWholeDay) {
  struct Case {
    const char* what;
    EventRepeat rule;
    bool hasLastDay;
    Date lastDay;
    std::optional<std::string> saved;
  };
  // The time of day is cut off, so 30 June 15:45 is saved as 30 June 00:00. Either condition alone
  // drops the last day: a rule of none with the toggle on, or a repeating rule with the toggle
  // off.
  const Case cases[] = {
      {"weekly until 30 June", EventRepeat::weekly, true, berlin(6, 30, 15, 45), "2026-06-30 00:00"},
      {"back to no repeat", EventRepeat::none, true, berlin(6, 30), std::nullopt},
      {"repeating, toggle off", EventRepeat::daily, false, berlin(6, 30), std::nullopt},
      {"until the short day", EventRepeat::daily, true, berlin(3, 29, 12), "2026-03-29 00:00"},
      {"until the long day", EventRepeat::daily, true, berlin(10, 25, 23, 30), "2026-10-25 00:00"},
  };
  for (const Case& c : cases) {
    CalendarEvent e = event(berlin(3, 2, 8), berlin(3, 2, 9), false, c.rule);
    // An old value is planted first, so the empty cases prove that saved clears the field and does
    // not merely leave it unset.
    e.repeatUntil = berlin(1, 1);
    const CalendarEvent saved = EventSheetRules::saved(e, c.hasLastDay, c.lastDay, calendar());
    // Has to stop the test on a mismatch, because the dereference below needs a value to be there.
    ASSERT_EQ(saved.repeatUntil.has_value(), c.saved.has_value()) << c.what;
    if (c.saved) {
      EXPECT_EQ(localText(*saved.repeatUntil, kZone), *c.saved) << c.what;
    }
  }
}

TEST(EventSheetRules, ALastDayBeforeTheStartsDayIsRefusedAndTheStartsOwnDayIsNot) {
  struct Case {
    Date lastDay;
    bool refused;
  };
  // Days are compared, not instants: with a start on 2 March at 08:00, a last day of 2 March 07:00
  // is accepted although it is earlier, while 1 March 23:59 is refused.
  const Case cases[] = {
      {berlin(3, 1, 23, 59), true},
      {berlin(3, 2), false},
      {berlin(3, 2, 7), false},
      {berlin(4, 1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EventSheetRules::lastDayBeforeStart(c.lastDay, berlin(3, 2, 8), calendar()), c.refused)
        << localText(c.lastDay, kZone);
}

}  // namespace event_sheet_rules_tests
