/*
 * Checks the month grid, the start times proposed for new events, and the names of months, days
 * and weekdays. Events and a calendar go into layOutMonth, whose result uses one index for a grid
 * day, its busy mark and its list of occurrences. The grid and the lists are compared with
 * CalendarMath, which is asked about one day at a time, so the two ways of computing must agree.
 * Zone, locale and week start are given with each calendar, and several cases sit on clock
 * changes, where adding fixed hours would give another answer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Calendar/CalendarMath.hpp"
#include "Calendar/CalendarViewRules.hpp"
#include "Calendar/MonthLayout.hpp"
#include "support/CalendarEvents.hpp"
#include "support/LocalTimes.hpp"

namespace month_layout_tests {

using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::localText;
using orvik::test::makeEvent;
using orvik::test::localTime;

namespace {

// The busy grid days as "MM-dd".
std::vector<std::string> busyDays(const MonthLayout& layout, const char* zone) {
  // Walks the days in grid order, so the expected lists follow that order too and may hold days of
  // the neighbouring months.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < layout.days.size(); ++i)
    if (layout.busy(i)) out.push_back(localText(layout.days[i], zone, "MM-dd"));
  return out;
}

}  // namespace

TEST(MonthLayout, MarksEveryGridDayAnOccurrenceTouchesAndListsExactlyTheDaysOwnOccurrences) {
  struct Case {
    const char* name;
    const char* zone;
    int firstWeekday;
    int year, month;  // the month shown
    std::vector<CalendarEvent> events;
    std::vector<std::string> busy;
  };
  const char* berlin = "Europe/Berlin";
  const char* york = "America/New_York";
  // Fixes the year at 2025; the Choir row calls localTime itself because its series begins in
  // 2019.
  const auto at = [](const char* zone, int m, int d, int h = 0, int min = 0) { return localTime(zone, 2025, m, d, h, min); };
  // Ends are exclusive: 20:00 to midnight marks only 10 June, and the all-day Fair, stored up to 3
  // July 00:00, marks 30 June to 2 July. An event whose start equals its end still marks its day.
  // The weekly series starts on a Wednesday, 2 January 2019, so the six Wednesdays from 28 May to
  // 2 July are marked.
  const std::vector<Case> cases{
      {"a timed event over midnight marks both days", berlin, 2, 2025, 6,
       {makeEvent("Night train", at(berlin, 6, 10, 22), at(berlin, 6, 11, 2))}, {"06-10", "06-11"}},
      {"an event ending at midnight leaves the next day clear", berlin, 2, 2025, 6,
       {makeEvent("Evening", at(berlin, 6, 10, 20), at(berlin, 6, 11))}, {"06-10"}},
      {"an instant at midnight is on the day it starts", berlin, 2, 2025, 6,
       {makeEvent("Reminder", at(berlin, 6, 11), at(berlin, 6, 11))}, {"06-11"}},
      {"an all-day event over three days reaches into the next month's part of the grid", berlin, 2, 2025, 6,
       {makeEvent("Fair", at(berlin, 6, 30), at(berlin, 7, 3), EventRepeat::none, std::nullopt, true)},
       {"06-30", "07-01", "07-02"}},
      // June 2025 with Monday first: 26 May to 6 July.
      {"a weekly series begun long before the grid marks its weekday throughout", berlin, 2, 2025, 6,
       {makeEvent("Choir", localTime(berlin, 2019, 1, 2, 19), localTime(berlin, 2019, 1, 2, 21), EventRepeat::weekly)},
       {"05-28", "06-04", "06-11", "06-18", "06-25", "07-02"}},
      {"a daily series ends with the day of its last repeat", berlin, 2, 2025, 6,
       {makeEvent("Course", at(berlin, 5, 29, 9), at(berlin, 5, 29, 10), EventRepeat::daily, at(berlin, 6, 1, 23, 59))},
       {"05-29", "05-30", "05-31", "06-01"}},
      {"a monthly series started in the grid's tail shows only there", berlin, 2, 2025, 6,
       {makeEvent("Rent", at(berlin, 7, 3, 8), at(berlin, 7, 3, 9), EventRepeat::monthly)}, {"07-03"}},
      // March 2025 in New York, Sunday first: 23 February to 5 April; clocks go forward on 9 March.
      {"a daily series keeps its days across the clock change", york, 1, 2025, 3,
       {makeEvent("Run", at(york, 3, 7, 6, 30), at(york, 3, 7, 7), EventRepeat::daily, at(york, 3, 11))},
       {"03-07", "03-08", "03-09", "03-10", "03-11"}},
      {"an event over the short night of the change marks both days", york, 1, 2025, 3,
       {makeEvent("Night shift", at(york, 3, 8, 23), at(york, 3, 9, 7))}, {"03-08", "03-09"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LocalCalendar calendar(c.zone, "en_US", c.firstWeekday);
    // The month is asked for by noon on the 15th, while the expected grid below is built from
    // midnight on the 1st; both moments have to lead to the same cells.
    const MonthLayout layout = layOutMonth(localTime(c.zone, c.year, c.month, 15, 12), c.events, calendar);
    // A wrong grid ends the test here, since the checks that follow would be comparing the wrong
    // days.
    ASSERT_EQ(layout.days, CalendarMath::monthGrid(localTime(c.zone, c.year, c.month, 1), calendar));
    EXPECT_EQ(busyDays(layout, c.zone), c.busy);
    // Runs over the clear cells as well, so an occurrence listed on a day it does not touch fails
    // too.
    for (std::size_t i = 0; i < layout.days.size(); ++i)
      EXPECT_EQ(layout.occurrencesOn(i), CalendarMath::occurrencesOn(layout.days[i], c.events, calendar))
          << localText(layout.days[i], c.zone);
  }
}

TEST(MonthLayout, CountsWhatACellCannotShowAsMore) {
  const char* zone = "Europe/Berlin";
  const LocalCalendar calendar(zone, "en_GB", 2);
  std::vector<CalendarEvent> events;
  // Three events fit into a cell: 3 leave 0 more, 4 leave 1 and 10 leave 7. The single event shows
  // that the count stops at 0 and does not become -2.
  const struct { int day; int events; std::int64_t more; } cases[] = {{2, 3, 0}, {3, 4, 1}, {4, 10, 7}, {5, 1, 0}};
  // Events start an hour apart from 08:00, so even the tenth, 17:00 to 18:00, stays within its own
  // day and adds nothing to the next cell.
  for (const auto& c : cases)
    for (int i = 0; i < c.events; ++i)
      events.push_back(makeEvent("E" + std::to_string(i), localTime(zone, 2025, 6, c.day, 8 + i), localTime(zone, 2025, 6, c.day, 9 + i)));
  const MonthLayout layout = layOutMonth(localTime(zone, 2025, 6, 1), events, calendar);
  for (const auto& c : cases) {
    const std::ptrdiff_t index = layout.indexOf(localTime(zone, 2025, 6, c.day));
    // indexOf answers -1 for a date it does not find, and the conversion to size_t below would
    // turn that into a huge index.
    ASSERT_GE(index, 0);
    EXPECT_EQ(moreCount(layout.byDay[std::size_t(index)].size()), c.more) << c.day;
  }
  // Only the midnight held in days is found. 2 June has a cell, but 2 June 09:00 gives -1, so a
  // caller must pass the start of the day.
  EXPECT_EQ(layout.indexOf(localTime(zone, 2025, 6, 2, 9)), -1);
}

TEST(MonthLayout, NewEventsStartWhereTheViewsProposeThem) {
  const char* zone = "Europe/Berlin";
  const LocalCalendar calendar(zone, "en_GB");
  struct Case {
    const char* name;
    Date selected;
    Date now;
    bool page;
    std::string start;
  };
  const auto at = [&](int m, int d, int h, int min = 0) { return localTime(zone, 2025, m, d, h, min); };
  // For today the panel takes the next full hour, held between 08:00 and 22:00: 14:20 gives 15:00,
  // 06:30 gives 08:00 and 23:10 gives 22:00. The time of day in selected plays no part, since
  // 23:59 with a current time of 14:20 still gives 15:00.
  const std::vector<Case> cases{
      {"late today keeps to 22:00", at(6, 10, 12), at(6, 10, 23, 10), false, "2025-06-10 22:00"},
      {"early today waits for 08:00", at(6, 10, 0), at(6, 10, 6, 30), false, "2025-06-10 08:00"},
      {"afternoon today takes the next hour", at(6, 10, 23, 59), at(6, 10, 14, 20), false, "2025-06-10 15:00"},
      {"another day starts at nine", at(6, 12, 18), at(6, 10, 14, 20), false, "2025-06-12 09:00"},
      {"the page starts today at nine too", at(6, 10, 18), at(6, 10, 14, 20), true, "2025-06-10 09:00"},
      {"nine stays nine on the day the clocks go forward", at(3, 30, 12), at(3, 1, 12), true, "2025-03-30 09:00"},
      {"and on the day they go back", at(10, 26, 12), at(3, 1, 12), false, "2025-10-26 09:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // pageNewEvent is given no current time, so now has no effect in the rows for the page.
    const CalendarEvent event = c.page ? CalendarViewRules::pageNewEvent(c.selected, calendar)
                                       : CalendarViewRules::panelNewEvent(c.selected, c.now, calendar);
    // Nine o'clock has to be set as wall-clock time. Midnight plus nine hours would read 10:00 on
    // 30 March, when an hour is skipped, and 08:00 on 26 October, when one is repeated.
    EXPECT_EQ(localText(event.start, zone), c.start);
    EXPECT_EQ(event.end - event.start, 1h);
    EXPECT_EQ(event.title, "");
    EXPECT_FALSE(event.allDay);
    EXPECT_EQ(event.repeatRule, EventRepeat::none);
  }
  // The same selected moment still yields a new id on each of the two calls, so both events could
  // be kept side by side.
  EXPECT_NE(CalendarViewRules::pageNewEvent(at(6, 10, 1), calendar).id,
            CalendarViewRules::pageNewEvent(at(6, 10, 1), calendar).id);
}

TEST(MonthLayout, NamesMonthsDaysAndWeekdaysInTheLocalesWordsFromTheWeekStart) {
  struct Case {
    const char* locale;
    int firstWeekday;
    std::string month;
    std::string day;
    std::vector<std::string> letters;
    std::vector<std::string> shortNames;
  };
  // A firstWeekday of 0 leaves the week start to the locale, Sunday for en_US and Monday for
  // de_DE, while 2 makes an en_US week begin on Monday. The names are turned to start from that
  // day, and since single letters such as T and S occur twice, only their order tells the days
  // apart.
  const std::vector<Case> cases{
      {"en_US", 2, "March 2025", "Monday, Mar 3", {"M", "T", "W", "T", "F", "S", "S"},
       {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}},
      {"en_US", 0, "March 2025", "Monday, Mar 3", {"S", "M", "T", "W", "T", "F", "S"},
       {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}},
      {"de_DE", 0, "März 2025", "Montag, 3. März", {"M", "D", "M", "D", "F", "S", "S"},
       {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Late on 3 March in Auckland is still 2 March in UTC: the calendar's zone decides the day.
    const LocalCalendar calendar("Pacific/Auckland", c.locale, c.firstWeekday);
    const Date date = localTime("Pacific/Auckland", 2025, 3, 3, 8);
    EXPECT_EQ(CalendarViewRules::monthTitle(date, calendar), c.month);
    EXPECT_EQ(CalendarViewRules::dayTitle(date, calendar), c.day);
    EXPECT_EQ(CalendarViewRules::weekdayNames(calendar, true), c.letters);
    EXPECT_EQ(CalendarViewRules::weekdayNames(calendar, false), c.shortNames);
  }
}

}  // namespace month_layout_tests
