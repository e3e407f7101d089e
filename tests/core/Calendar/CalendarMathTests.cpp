/*
 * Checks how stored events and their repeat rules are expanded into occurrences inside a time
 * range, and the day, month-grid and wording helpers that go with them. Events, a range and a
 * LocalCalendar go into CalendarMath::occurrences, while occurrencesOn answers the same question
 * for one local day. The calendar supplies the zone, the locale and the first day of the week.
 * Inputs are built with localTime and results printed with localText, so both must use the
 * calendar's zone. Many cases use zones where a day is not 24 hours long or has no midnight,
 * because fixed 24-hour steps go wrong there.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "Calendar/CalendarMath.hpp"
#include "Platform/Dates.hpp"
#include "support/CalendarEvents.hpp"
#include "support/LocalTimes.hpp"

namespace calendar_math_tests {

using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::localText;
using orvik::test::makeEvent;
using orvik::test::localTime;

namespace {

// Keeps the order of the result, so comparing the texts checks sorting and count as well as the
// times. Pass the calendar's own zone, or the wall times will be shifted.
std::vector<std::string> startsIn(const std::vector<EventOccurrence>& occurrences, const char* zone) {
  std::vector<std::string> out;
  for (const EventOccurrence& occurrence : occurrences) out.push_back(localText(occurrence.start, zone));
  return out;
}

std::vector<std::string> titlesOf(const std::vector<EventOccurrence>& occurrences) {
  std::vector<std::string> out;
  for (const EventOccurrence& occurrence : occurrences) out.push_back(occurrence.event.title);
  return out;
}

}  // namespace

TEST(CalendarMath, RangeTouchingFollowsTheHalfOpenRule) {
  const char* zone = "Europe/Berlin";
  const LocalCalendar calendar(zone, "en_GB");
  const Date nine = localTime(zone, 2025, 6, 2, 9);
  struct Case {
    const char* name;
    Date start;
    Date end;
    Date from;
    Date to;
    bool included;
  };
  // An event counts when it starts before the range ends and ends after the range starts. So 09:00
  // to 10:00 is not in a range starting at 10:00. An event without length counts if its start is
  // in the range, including its first moment but not its last. An end before the start is treated
  // the same way: 09:00 with an end of 07:00 is an instant at 09:00, so the range 06:00 to 08:00
  // misses it.
  const std::vector<Case> cases{
      {"overlaps the start of the range", nine, nine + 1h, nine + 30min, nine + 3h, true},
      {"overlaps the end of the range", nine, nine + 1h, nine - 1h, nine + 30min, true},
      {"ends exactly where the range starts", nine, nine + 1h, nine + 1h, nine + 3h, false},
      {"starts exactly where the range ends", nine, nine + 1h, nine - 1h, nine, false},
      {"instant at from", nine, nine, nine, nine + 1h, true},
      {"instant at to", nine, nine, nine - 1h, nine, false},
      {"end before start is an instant: inside", nine, nine - 2h, nine, nine + 1h, true},
      {"end before start is an instant: not stretched back", nine, nine - 2h, nine - 3h, nine - 1h, false},
  };
  for (const Case& c : cases) {
    const auto found = CalendarMath::occurrences({makeEvent("E", c.start, c.end)}, c.from, c.to, calendar);
    // ASSERT guards found[0] below, which must not be read when nothing was found.
    ASSERT_EQ(found.size(), c.included ? 1u : 0u) << c.name;
    if (c.included) {
      EXPECT_EQ(found[0].start, c.start) << c.name;
      EXPECT_EQ(found[0].end, c.end) << c.name << ": a single event keeps its stored end";
    }
  }
  EXPECT_TRUE(CalendarMath::occurrences({}, nine - 24h, nine + 24h, calendar).empty());
}

// Every month's last days, in a common and a leap year, as ICU's own calendar adds months to them.
TEST(CalendarMath, MonthlyAndYearlySeriesClampLikeTheCalendar) {
  const char* zone = "America/New_York";
  const LocalCalendar calendar(zone, "en_US");
  UErrorCode status = U_ZERO_ERROR;
  // The ICU calendar takes ownership of the time zone passed to it, so nothing here deletes it.
  // The status must be checked before the calendar is used.
  icu::GregorianCalendar reference(icu::TimeZone::createTimeZone(zone), icu::Locale::getUS(), status);
  ASSERT_TRUE(U_SUCCESS(status));
  for (int year : {2023, 2024}) {
    for (int month = 1; month <= 12; ++month) {
      for (int day : {28, 29, 30, 31}) {
        const Date start = localTime(zone, year, month, day, 9, 15);
        // A date the month lacks, such as 31 April, comes back from localTime as another day, so
        // its printed day number differs and the combination is skipped.
        if (localText(start, zone, "d") != std::to_string(day)) continue;  // no such day in this month
        for (EventRepeat rule : {EventRepeat::monthly, EventRepeat::yearly}) {
          const auto found = CalendarMath::occurrences({makeEvent("M", start, start + 1h, rule)}, start,
                                                       localTime(zone, year + 5, 1, 1), calendar);
          // The range ends at the start of 1 January five years on, so January gives 60 monthly
          // repetitions and each later month one fewer: March gives 60 - 2 = 58. A yearly series
          // has one in each of the five years.
          const std::size_t expectedCount = rule == EventRepeat::monthly ? 60 - (month - 1) : 5;
          ASSERT_EQ(found.size(), expectedCount) << year << "-" << month << "-" << day;
          for (std::size_t k = 0; k < found.size(); ++k) {
            // The reference goes back to the first start for each k and adds all k months or years
            // at once. Adding one month at a time would lose the day for good: 31 January, 28
            // February, then 28 March instead of 31 March.
            reference.setTime(static_cast<UDate>(std::chrono::floor<std::chrono::milliseconds>(start)
                                                     .time_since_epoch()
                                                     .count()),
                              status);
            reference.add(rule == EventRepeat::monthly ? UCAL_MONTH : UCAL_YEAR, static_cast<int>(k), status);
            const Date expected{std::chrono::milliseconds{static_cast<long long>(reference.getTime(status))}};
            ASSERT_EQ(found[k].start, expected) << "k=" << k << " from " << localText(start, zone);
            // The local time must stay 09:15 in summer and winter alike, though its UTC offset
            // changes.
            ASSERT_EQ(reference.get(UCAL_HOUR_OF_DAY, status) * 60 + reference.get(UCAL_MINUTE, status), 9 * 60 + 15);
            // A short month may move the day back but never past the day of the first start.
            ASSERT_LE(reference.get(UCAL_DATE, status), day);
          }
        }
      }
    }
  }
}

TEST(CalendarMath, MonthEndsAndLeapDaysAsPeopleExpect) {
  const char* zone = "Europe/Berlin";
  const LocalCalendar calendar(zone, "de_DE");
  struct Case {
    EventRepeat rule;
    Date start;
    Date to;
    std::vector<std::string> expected;
  };
  // Each repetition is counted from the first start, not from the one before. That is why 31
  // January gives 28 February but 31 March again, and why 29 February 2024 falls on the 28th for
  // three years and returns to the 29th in 2028. The last series starts on the day Berlin's clocks
  // go forward and still keeps 23:30.
  const std::vector<Case> cases{
      {EventRepeat::monthly, localTime(zone, 2025, 1, 31, 9), localTime(zone, 2025, 5, 1),
       {"2025-01-31 09:00", "2025-02-28 09:00", "2025-03-31 09:00", "2025-04-30 09:00"}},
      {EventRepeat::monthly, localTime(zone, 2024, 1, 31, 9), localTime(zone, 2024, 3, 1),
       {"2024-01-31 09:00", "2024-02-29 09:00"}},
      {EventRepeat::yearly, localTime(zone, 2024, 2, 29, 8), localTime(zone, 2029, 1, 1),
       {"2024-02-29 08:00", "2025-02-28 08:00", "2026-02-28 08:00", "2027-02-28 08:00", "2028-02-29 08:00"}},
      {EventRepeat::monthly, localTime(zone, 2025, 3, 30, 23, 30), localTime(zone, 2025, 6, 1),
       {"2025-03-30 23:30", "2025-04-30 23:30", "2025-05-30 23:30"}},
  };
  for (const Case& c : cases) {
    const auto found =
        CalendarMath::occurrences({makeEvent("x", c.start, c.start + 1h, c.rule)}, c.start, c.to, calendar);
    EXPECT_EQ(startsIn(found, zone), c.expected) << localText(c.start, zone);
  }
}

TEST(CalendarMath, DailySeriesKeepTheirLocalTimeAcrossClockChanges) {
  struct Case {
    const char* zone;
    int year, month, day, hour, minute;  // first start, two days before the change
    std::vector<std::string> expected;   // five days
  };
  // The series steps by local days, not by 24 hours. A time that is skipped moves on by the length
  // of the gap, an hour in New York and half an hour on Lord Howe, and only on that day: 02:30 is
  // back on the 10th. In Apia the missing 30 December gets no occurrence, and the 31st does not
  // get two.
  const std::vector<Case> cases{
      {"Europe/Berlin", 2025, 3, 28, 9, 0,
       {"2025-03-28 09:00", "2025-03-29 09:00", "2025-03-30 09:00", "2025-03-31 09:00", "2025-04-01 09:00"}},
      {"Europe/Berlin", 2025, 10, 24, 2, 30,  // 02:30 happens twice on the 26th
       {"2025-10-24 02:30", "2025-10-25 02:30", "2025-10-26 02:30", "2025-10-27 02:30", "2025-10-28 02:30"}},
      {"America/New_York", 2025, 3, 7, 2, 30,  // 02:30 does not exist on the 9th: the hour moves on
       {"2025-03-07 02:30", "2025-03-08 02:30", "2025-03-09 03:30", "2025-03-10 02:30", "2025-03-11 02:30"}},
      {"America/New_York", 2025, 10, 31, 18, 0,
       {"2025-10-31 18:00", "2025-11-01 18:00", "2025-11-02 18:00", "2025-11-03 18:00", "2025-11-04 18:00"}},
      {"America/Havana", 2025, 3, 7, 0, 30,  // midnight to 01:00 is skipped on the 9th
       {"2025-03-07 00:30", "2025-03-08 00:30", "2025-03-09 01:30", "2025-03-10 00:30", "2025-03-11 00:30"}},
      {"America/Santiago", 2025, 9, 5, 8, 0,
       {"2025-09-05 08:00", "2025-09-06 08:00", "2025-09-07 08:00", "2025-09-08 08:00", "2025-09-09 08:00"}},
      {"Australia/Lord_Howe", 2025, 10, 3, 2, 15,  // a half-hour change at 02:00 on the 5th
       {"2025-10-03 02:15", "2025-10-04 02:15", "2025-10-05 02:45", "2025-10-06 02:15", "2025-10-07 02:15"}},
      {"Pacific/Apia", 2011, 12, 28, 9, 0,  // 30 December 2011 never happened there
       {"2011-12-28 09:00", "2011-12-29 09:00", "2011-12-31 09:00", "2012-01-01 09:00", "2012-01-02 09:00"}},
  };
  for (const Case& c : cases) {
    const LocalCalendar calendar(c.zone, "en_US");
    const Date start = localTime(c.zone, c.year, c.month, c.day, c.hour, c.minute);
    // The range ends 119 hours after the first start, which fits five repetitions in each zone.
    // Where an hour was lost, the sixth start falls exactly at 119 hours and is kept out because
    // the end of the range is excluded.
    const auto found = CalendarMath::occurrences({makeEvent("d", start, start + 30min, EventRepeat::daily)}, start,
                                                 start + 24h * 5 - 1h, calendar);
    EXPECT_EQ(startsIn(found, c.zone), c.expected) << c.zone;
    // The length is kept as elapsed time, also on the day whose start was moved.
    for (const EventOccurrence& o : found) EXPECT_EQ(o.end - o.start, 30min) << c.zone;
  }
}

TEST(CalendarMath, DaysStartAtTheirFirstMomentWhereMidnightIsSkippedOrRepeated) {
  struct Case {
    const char* zone;
    int year, month, day;
    std::string start;      // local start of that day
    std::string nextStart;  // local start of the next day
    std::string startUTC;   // which of two equal wall times
  };
  // The UTC column tells apart wall times that look the same. In Havana midnight comes twice on 2
  // November, at 04:00 and 05:00 UTC, and the day starts at the first. In Santiago the hour
  // repeated in April belongs to the evening of the 5th, so the 6th starts only at 04:00 UTC. In
  // Apia the day after 29 December is the 31st.
  const std::vector<Case> cases{
      {"America/Havana", 2025, 3, 9, "2025-03-09 01:00", "2025-03-10 00:00", "2025-03-09 05:00"},
      {"America/Havana", 2025, 11, 2, "2025-11-02 00:00", "2025-11-03 00:00", "2025-11-02 04:00"},  // repeated
      {"America/Santiago", 2025, 9, 7, "2025-09-07 01:00", "2025-09-08 00:00", "2025-09-07 04:00"},
      {"America/Santiago", 2025, 4, 6, "2025-04-06 00:00", "2025-04-07 00:00", "2025-04-06 04:00"},
      {"Pacific/Apia", 2011, 12, 29, "2011-12-29 00:00", "2011-12-31 00:00", "2011-12-29 10:00"},
      {"Australia/Lord_Howe", 2025, 10, 5, "2025-10-05 00:00", "2025-10-06 00:00", "2025-10-04 13:30"},
      {"Europe/Berlin", 2025, 3, 30, "2025-03-30 00:00", "2025-03-31 00:00", "2025-03-29 23:00"},
  };
  for (const Case& c : cases) {
    const LocalCalendar calendar(c.zone, "en_US");
    // Noon exists on each of these days, so it is a sure way to name the day whatever happens at
    // midnight.
    const Date noon = localTime(c.zone, c.year, c.month, c.day, 12);
    const Date start = calendar.startOfDay(noon);
    EXPECT_EQ(localText(start, c.zone), c.start) << c.zone;
    EXPECT_EQ(localText(start, "UTC"), c.startUTC) << c.zone;
    // The first moment of a day belongs to that day, so asking again must not slip back to the day
    // before.
    EXPECT_EQ(calendar.startOfDay(start), start) << c.zone;
    // The next day's start is optional, so it is checked before it is dereferenced.
    ASSERT_TRUE(calendar.startOfNextDay(noon)) << c.zone;
    EXPECT_EQ(localText(*calendar.startOfNextDay(noon), c.zone), c.nextStart) << c.zone;
  }
}

TEST(CalendarMath, DayListsCoverExactlyTheirLocalDay) {
  const char* zone = "America/Havana";
  const LocalCalendar calendar(zone, "es_CU");
  const Date dayStart = localTime(zone, 2025, 3, 9, 1);  // midnight is skipped: the day starts at 01:00
  // The last two events are not in order of time, so the expected titles also show that the result
  // is sorted by start: the one at 23:00 comes after "first hour", though it stands last in the
  // list.
  const std::vector<CalendarEvent> events{
      makeEvent("late the evening before", localTime(zone, 2025, 3, 8, 23, 0), localTime(zone, 2025, 3, 8, 23, 59)),
      makeEvent("across the gap", localTime(zone, 2025, 3, 8, 23, 30), dayStart + 30min),
      makeEvent("first hour", dayStart, dayStart + 1h),
      makeEvent("next day just after midnight", localTime(zone, 2025, 3, 10, 0, 30),
                localTime(zone, 2025, 3, 10, 1, 0)),
      makeEvent("ends at next midnight", localTime(zone, 2025, 3, 9, 23), localTime(zone, 2025, 3, 10, 0)),
  };
  EXPECT_EQ(titlesOf(CalendarMath::occurrencesOn(localTime(zone, 2025, 3, 9, 15), events, calendar)),
            (std::vector<std::string>{"across the gap", "first hour", "ends at next midnight"}));
  EXPECT_EQ(titlesOf(CalendarMath::occurrencesOn(localTime(zone, 2025, 3, 10, 15), events, calendar)),
            (std::vector<std::string>{"next day just after midnight"}))
      << "an event ending exactly at midnight is not on the day that begins then";

  const char* apia = "Pacific/Apia";
  const LocalCalendar samoa(apia, "en_WS");
  // The daily series began on 20 December and passes over the date Samoa skipped. Each day asked
  // for must show its own occurrence and no second one from the missing day.
  const std::vector<CalendarEvent> daily{
      makeEvent("standup", localTime(apia, 2011, 12, 20, 9), localTime(apia, 2011, 12, 20, 9, 15), EventRepeat::daily)};
  EXPECT_EQ(startsIn(CalendarMath::occurrencesOn(localTime(apia, 2011, 12, 29, 12), daily, samoa), apia),
            (std::vector<std::string>{"2011-12-29 09:00"}));
  EXPECT_EQ(startsIn(CalendarMath::occurrencesOn(localTime(apia, 2011, 12, 31, 12), daily, samoa), apia),
            (std::vector<std::string>{"2011-12-31 09:00"}));
}

TEST(CalendarMath, UntilCountsByTheLocalDay) {
  const char* zone = "America/New_York";
  const LocalCalendar calendar(zone, "en_US");
  const Date start = localTime(zone, 2025, 1, 6, 18);  // a Monday evening; the third repetition is 20 January
  const Date yearEnd = localTime(zone, 2026, 1, 1);
  struct Case {
    const char* name;
    EventRepeat rule;
    std::optional<Date> until;
    std::size_t count;
  };
  // Only the local day of until matters, not its time: repetitions fall on 6, 13 and 20 January at
  // 18:00, and an until of 00:00 on the 20th still includes that evening. One second earlier is
  // the 19th, which leaves two. An until before the first day removes even the first start, but an
  // event that does not repeat ignores it. Without until, the 52nd weekly start is 29 December.
  const std::vector<Case> cases{
      {"until 00:00 of the third repetition's day", EventRepeat::weekly, localTime(zone, 2025, 1, 20, 0), 3},
      {"until 23:59 of that day", EventRepeat::weekly, localTime(zone, 2025, 1, 20, 23, 59), 3},
      {"until the moment before that day", EventRepeat::weekly, localTime(zone, 2025, 1, 20) - 1s, 2},
      // 21 January 01:00 in UTC is still the 20th in New York, after the repetition's time.
      {"until given in UTC on the next day", EventRepeat::weekly, localTime("UTC", 2025, 1, 21, 1), 3},
      {"until before the first start's day", EventRepeat::weekly, localTime(zone, 2025, 1, 5, 12), 0},
      {"until on the first day before its time", EventRepeat::daily, localTime(zone, 2025, 1, 6, 8), 1},
      {"no repeat ignores until", EventRepeat::none, localTime(zone, 2024, 1, 1), 1},
      {"no until: every week of the year", EventRepeat::weekly, std::nullopt, 52},
  };
  for (const Case& c : cases) {
    const auto found =
        CalendarMath::occurrences({makeEvent("w", start, start + 1h, c.rule, c.until)}, start, yearEnd, calendar);
    EXPECT_EQ(found.size(), c.count) << c.name;
  }
}

// A series is computed from the repetition near the range, so one started long ago keeps showing.
TEST(CalendarMath, OldSeriesStillShowInAnyRange) {
  const char* zone = "Europe/Berlin";
  const LocalCalendar calendar(zone, "de_DE");
  struct Case {
    EventRepeat rule;
    Date first;
    Date from;
    Date to;
    std::vector<std::string> expected;
  };
  // The first series has over 4,000 days behind it when the range begins, and the one from 1990
  // about 13,000. Stepping from the first start would use up the limit of one call before reaching
  // the range. In the second case the range opens at noon, after that day's 07:45 event has ended,
  // so only the next day shows.
  const std::vector<Case> cases{
      {EventRepeat::daily, localTime(zone, 2015, 3, 1, 7, 45), localTime(zone, 2026, 3, 28), localTime(zone, 2026, 4, 1),
       {"2026-03-28 07:45", "2026-03-29 07:45", "2026-03-30 07:45", "2026-03-31 07:45"}},
      {EventRepeat::daily, localTime(zone, 1990, 1, 1, 7, 45), localTime(zone, 2025, 10, 25, 12),
       localTime(zone, 2025, 10, 27), {"2025-10-26 07:45"}},
      {EventRepeat::weekly, localTime(zone, 1950, 1, 2, 10), localTime(zone, 2026, 1, 1), localTime(zone, 2026, 1, 20),
       {"2026-01-05 10:00", "2026-01-12 10:00", "2026-01-19 10:00"}},
      {EventRepeat::monthly, localTime(zone, 1800, 1, 31, 10), localTime(zone, 2026, 2, 1), localTime(zone, 2026, 4, 1),
       {"2026-02-28 10:00", "2026-03-31 10:00"}},
      {EventRepeat::yearly, localTime(zone, 1904, 2, 29, 10), localTime(zone, 2027, 1, 1), localTime(zone, 2029, 1, 1),
       {"2027-02-28 10:00", "2028-02-29 10:00"}},
  };
  for (const Case& c : cases) {
    const auto found =
        CalendarMath::occurrences({makeEvent("old", c.first, c.first + 1h, c.rule)}, c.from, c.to, calendar);
    EXPECT_EQ(startsIn(found, zone), c.expected) << localText(c.first, zone);
  }

  // An occurrence that began before the range and runs into it is found from a long-past start too.
  const Date first = localTime(zone, 2010, 5, 1, 22);
  const auto overnight = CalendarMath::occurrences({makeEvent("night shift", first, first + 10h, EventRepeat::daily)},
                                                   localTime(zone, 2026, 5, 2, 6), localTime(zone, 2026, 5, 2, 7),
                                                   calendar);
  EXPECT_EQ(startsIn(overnight, zone), (std::vector<std::string>{"2026-05-01 22:00"}));
}

TEST(CalendarMath, OneCallStopsAfterFourThousandRepetitions) {
  const LocalCalendar calendar("UTC", "en_US");
  const Date start = localTime("UTC", 2020, 1, 1, 9);
  // The range holds 7,305 days, more than the limit, so the result is cut off without an error.
  // The series starts with the range, so the first 4,000 repetitions come back.
  const auto found = CalendarMath::occurrences({makeEvent("d", start, start + 1h, EventRepeat::daily)}, start,
                                               localTime("UTC", 2040, 1, 1), calendar);
  ASSERT_EQ(found.size(), std::size_t(CalendarMath::maxRepeatsChecked));
  // The first start is repetition 0, so the last of 4,000 lies 3,999 days later. UTC has no clock
  // changes, which makes the 24-hour steps exact.
  EXPECT_EQ(localText(found.back().start, "UTC"), localText(start + 24h * 3999, "UTC"));
}

TEST(CalendarMath, EqualStartsAreOrderedByTitleThenByListOrder) {
  const LocalCalendar calendar("UTC", "en_US");
  const Date at = localTime("UTC", 2025, 5, 5, 9);
  // Zoo comes first because it starts an hour earlier. Among equal starts, capitals sort before
  // small letters, so "Dentist" precedes "apple" and "apple" precedes "dentist". The two spellings
  // of "Éclair", one with a combining accent, count as the same title and keep their list order;
  // compared byte by byte, the one beginning with a plain E would come before "apple".
  std::vector<CalendarEvent> events{
      makeEvent("dentist", at, at + 1h),  makeEvent("Dentist", at, at + 1h), makeEvent("Zoo", at - 1h, at),
      makeEvent("apple", at, at + 1h),    makeEvent("Éclair", at, at + 1h),  makeEvent("E\u0301clair", at, at + 2h),
      makeEvent("Dentist", at, at + 2h),
  };
  // The two events named "Dentist" cannot be told apart by title, so the note marks the later one
  // for the check on found[2].
  events.back().notes = "second";
  const auto found = CalendarMath::occurrences(events, at - 2h, at + 3h, calendar);
  EXPECT_EQ(titlesOf(found), (std::vector<std::string>{"Zoo", "Dentist", "Dentist", "apple", "dentist", "Éclair",
                                                      "E\u0301clair"}));
  EXPECT_EQ(found[2].event.notes, "second") << "equal start and title keep their list order";
}

TEST(CalendarMath, MonthGridFollowsTheWeekStart) {
  const char* zone = "Europe/Berlin";
  struct Case {
    const char* locale;
    int firstWeekday;  // 0: the locale's own
    std::string firstDay;
    std::string lastDay;
  };
  const Date march = localTime(zone, 2025, 3, 17, 15);  // 1 March 2025 is a Saturday
  // The grid begins on the last week start on or before the 1st and holds six weeks. With 1 March
  // on a Saturday, a Sunday start gives 23 February, a Monday start the 24th and a Saturday start
  // the 1st itself. Here 1 means Sunday, 2 Monday and 7 Saturday, and such a number overrides the
  // locale.
  const std::vector<Case> cases{
      {"en_US", 0, "2025-02-23 Sun", "2025-04-05 Sat"},
      {"en_US", 2, "2025-02-24 Mon", "2025-04-06 Sun"},
      {"en_GB", 0, "2025-02-24 Mon", "2025-04-06 Sun"},
      {"en_GB", 1, "2025-02-23 Sun", "2025-04-05 Sat"},
      {"ar_EG", 0, "2025-03-01 Sat", "2025-04-11 Fri"},
      {"ar-EG", 0, "2025-03-01 Sat", "2025-04-11 Fri"},  // BCP 47 spelling
      {"de_DE", 7, "2025-03-01 Sat", "2025-04-11 Fri"},
  };
  for (const Case& c : cases) {
    const LocalCalendar calendar(zone, c.locale, c.firstWeekday);
    const std::vector<Date> grid = CalendarMath::monthGrid(march, calendar);
    ASSERT_EQ(grid.size(), 42u) << c.locale;
    EXPECT_EQ(localText(grid.front(), zone, "yyyy-MM-dd EEE"), c.firstDay) << c.locale << c.firstWeekday;
    EXPECT_EQ(localText(grid.back(), zone, "yyyy-MM-dd EEE"), c.lastDay) << c.locale << c.firstWeekday;
    for (std::size_t i = 0; i < grid.size(); ++i) {
      EXPECT_EQ(localText(grid[i], zone, "HH:mm"), "00:00");
      if (i > 0) {
        // Berlin's clocks go forward on 30 March, inside this grid, so cells made by adding 24
        // hours would drift off midnight from then on.
        EXPECT_EQ(calendar.startOfNextDay(grid[i - 1]), grid[i]) << i;
      }
    }
  }
}

TEST(CalendarMath, MonthGridsAcrossClockChanges) {
  struct Case {
    const char* zone;
    int year, month;
    std::size_t count;
    std::string first;
    std::string oddDay;  // a cell whose day does not start at 00:00, or the day after a missing one
  };
  // A cell is the first moment of its day, so the grid can hold 01:00 where midnight is skipped.
  // For Apia the six weeks from 27 November have one date that never happened, which leaves 41
  // cells; code that lays out the grid cannot rely on 42.
  const std::vector<Case> cases{
      {"America/Santiago", 2025, 9, 42, "2025-08-31 00:00", "2025-09-07 01:00"},
      {"America/Havana", 2025, 3, 42, "2025-02-23 00:00", "2025-03-09 01:00"},
      {"Australia/Lord_Howe", 2025, 10, 42, "2025-09-28 00:00", "2025-10-05 00:00"},
      {"Pacific/Apia", 2011, 12, 41, "2011-11-27 00:00", "2011-12-31 00:00"},  // no 30 December
  };
  for (const Case& c : cases) {
    const LocalCalendar calendar(c.zone, "en_US");
    const std::vector<Date> grid = CalendarMath::monthGrid(localTime(c.zone, c.year, c.month, 15, 12), calendar);
    ASSERT_EQ(grid.size(), c.count) << c.zone;
    EXPECT_EQ(localText(grid.front(), c.zone), c.first) << c.zone;
    std::vector<std::string> texts;
    for (Date d : grid) texts.push_back(localText(d, c.zone));
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.oddDay), texts.end()) << c.zone;
    // Strictly rising dates rule out a day shown twice, which a step across a missing day or
    // midnight could cause.
    for (std::size_t i = 1; i < grid.size(); ++i) EXPECT_LT(grid[i - 1], grid[i]) << c.zone;
  }
}

TEST(CalendarMath, DaySummaryWordsAllFourForms) {
  struct Case {
    std::int64_t events;
    std::int64_t todos;
    std::string sentence;
  };
  // Only a count of exactly 1 takes the singular, separately for events and to-dos. With no events
  // the sentence says so, but with events and no to-dos the list is not mentioned.
  const std::vector<Case> cases{
      {0, 0, "A clear day. Nothing on the calendar, nothing waiting on your list."},
      {0, 1, "Nothing on the calendar. 1 to-do waiting."},
      {0, 12, "Nothing on the calendar. 12 to-dos waiting."},
      {1, 0, "1 event today."},
      {3, 0, "3 events today."},
      {2, 1, "2 events today and 1 to-do waiting."},
      {1, 3, "1 event today and 3 to-dos waiting."},
  };
  for (const Case& c : cases) EXPECT_EQ(CalendarMath::daySummary(c.events, c.todos), c.sentence);
}

TEST(CalendarMath, OrdinalSuffixes) {
  // The entry for n is at index n - 1. The numbers 11 to 13 take "th", although 1 to 3 and 21 to
  // 23 do not.
  const std::vector<std::string> firstThirtyOne{
      "st", "nd", "rd", "th", "th", "th", "th", "th", "th", "th",  // 1-10
      "th", "th", "th", "th", "th", "th", "th", "th", "th", "th",  // 11-20
      "st", "nd", "rd", "th", "th", "th", "th", "th", "th", "th",  // 21-30
      "st"};
  for (int n = 1; n <= 31; ++n) EXPECT_EQ(CalendarMath::ordinalSuffix(n), firstThirtyOne[n - 1]) << n;
  // The last two digits decide: 111 ends in 11 and takes "th", while 121 takes "st". Zero and the
  // negative numbers take "th", even -1 and -2.
  const std::vector<std::pair<std::int64_t, std::string>> more{
      {101, "st"}, {102, "nd"}, {103, "rd"}, {111, "th"}, {112, "th"}, {113, "th"}, {121, "st"},
      {0, "th"},   {-1, "th"},  {-2, "th"},  {-11, "th"}, {1000001, "st"}};
  for (const auto& [n, suffix] : more) EXPECT_EQ(CalendarMath::ordinalSuffix(n), suffix) << n;
}

TEST(CalendarMath, FoldedTitlesInTheCalendarsZoneAndTheLocalesWords) {
  struct Case {
    const char* zone;
    const char* locale;
    std::string title;
  };
  const Date lateMonday = localTime("UTC", 2025, 3, 3, 23, 30);  // already Tuesday in Berlin
  // The calendar decides which day it is, and the locale argument decides the words and their
  // order. At 23:30 UTC on Monday it is 18:30 in New York but already 00:30 on Tuesday in Berlin.
  // The English titles, British ones included, have an ordinal suffix; the others follow their own
  // language's form.
  const std::vector<Case> cases{
      {"UTC", "en_US", "Monday, March 3rd, 2025"},
      {"America/New_York", "en_GB", "Monday, March 3rd, 2025"},
      {"Europe/Berlin", "en_US", "Tuesday, March 4th, 2025"},
      {"Europe/Berlin", "de_DE", "Dienstag, 4. März 2025"},
      {"UTC", "de_DE", "Montag, 3. März 2025"},
      {"UTC", "fr_FR", "lundi 3 mars 2025"},
      {"UTC", "th_TH", "วันจันทร์ที่ 3 มีนาคม ค.ศ. 2025"},  // Gregorian, not the Buddhist era
  };
  for (const Case& c : cases) {
    // The calendar's own locale stays en_US for all cases, so a German or Thai title can only come
    // from the third argument.
    const LocalCalendar calendar(c.zone, "en_US");
    EXPECT_EQ(CalendarMath::foldedTitle(lateMonday, calendar, c.locale), c.title) << c.zone << " " << c.locale;
  }
  const LocalCalendar utc("UTC", "en_US");
  // These days try each of the four suffixes inside a full title, with 13 as the exception to
  // "rd", and with a locale that names no region.
  const std::vector<std::pair<Date, std::string>> days{
      {localTime("UTC", 2025, 3, 1, 12), "Saturday, March 1st, 2025"},
      {localTime("UTC", 2025, 3, 22, 12), "Saturday, March 22nd, 2025"},
      {localTime("UTC", 2025, 3, 13, 12), "Thursday, March 13th, 2025"},
      {localTime("UTC", 2024, 2, 29, 12), "Thursday, February 29th, 2024"},
  };
  for (const auto& [day, title] : days) EXPECT_EQ(CalendarMath::foldedTitle(day, utc, "en"), title);
}

}  // namespace calendar_math_tests
