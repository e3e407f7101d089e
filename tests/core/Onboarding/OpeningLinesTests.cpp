#include <gtest/gtest.h>

#include <string>

#include "Calendar/LocalCalendar.hpp"
#include "Onboarding/IntroLine.hpp"
#include "Onboarding/OpeningLines.hpp"
#include "Platform/Dates.hpp"

namespace opening_lines_tests {

using namespace sundrelane;

namespace {

struct Moment {
  const char* zone;
  int year, month, day, hour, minute;
  std::size_t line;
};

Date wall(const LocalCalendar& calendar, const Moment& m) {
  LocalCalendar::Cursor cursor(calendar);
  const auto date = cursor.wallTime(m.year, m.month, m.day, m.hour, m.minute);
  EXPECT_TRUE(date.has_value());
  return date.value_or(Date{});
}

TEST(OpeningLines, EveryMomentOfALocalDayGetsThatDaysLine) {
  const Moment moments[] = {
      // The first day of 2001 is line 0 wherever it is; the day before is the last line.
      {"UTC", 2001, 1, 1, 0, 0, 0},
      {"UTC", 2001, 1, 1, 23, 59, 0},
      {"Europe/Berlin", 2001, 1, 1, 0, 0, 0},
      {"America/Los_Angeles", 2001, 1, 1, 23, 59, 0},
      {"Pacific/Kiritimati", 2001, 1, 1, 0, 1, 0},
      {"Pacific/Kiritimati", 2001, 1, 1, 23, 59, 0},
      {"Pacific/Pago_Pago", 2001, 1, 1, 12, 0, 0},
      {"UTC", 2000, 12, 31, 12, 0, 47},
      {"Asia/Tokyo", 2000, 12, 31, 0, 0, 47},
      {"America/Los_Angeles", 2000, 12, 31, 23, 59, 47},
      {"Europe/Berlin", 2001, 2, 18, 8, 0, 0},
      // Days before 2001 count back through the lines.
      {"UTC", 2000, 11, 14, 0, 0, 0},
      {"UTC", 2000, 11, 13, 23, 59, 47},
      {"Europe/London", 1970, 1, 1, 12, 0, 5},
      // Amsterdam kept local mean time (+00:19:32) in 1900: the odd seconds must not move the day.
      {"Europe/Amsterdam", 1900, 1, 1, 0, 0, 22},
      {"Europe/Amsterdam", 1900, 1, 1, 23, 59, 22},
      // Kiritimati skipped 31 December 1994 going from -10 to +14: the days either side keep their lines.
      {"Pacific/Kiritimati", 1994, 12, 30, 23, 59, 14},
      {"Pacific/Kiritimati", 1995, 1, 1, 0, 0, 16},
      // Apia skipped 30 December 2011 going from -10 to +14 (daylight saving on both sides).
      {"Pacific/Apia", 2011, 12, 29, 0, 0, 30},
      {"Pacific/Apia", 2011, 12, 29, 23, 59, 30},
      {"Pacific/Apia", 2011, 12, 31, 0, 0, 32},
      {"Pacific/Apia", 2011, 12, 31, 23, 59, 32},
      // São Paulo started daylight saving at midnight until 2019: 4 November 2018 began at 01:00, and
      // 17 February 2018 lasted 25 hours, its last hour repeated.
      {"America/Sao_Paulo", 2018, 11, 3, 23, 59, 35},
      {"America/Sao_Paulo", 2018, 11, 4, 1, 0, 36},
      {"America/Sao_Paulo", 2018, 11, 4, 23, 59, 36},
      {"America/Sao_Paulo", 2018, 2, 17, 0, 0, 16},
      {"America/Sao_Paulo", 2018, 2, 17, 23, 30, 16},
      {"America/Sao_Paulo", 2018, 2, 18, 0, 0, 17},
      // Lord Howe moves by half an hour.
      {"Australia/Lord_Howe", 2018, 10, 7, 0, 0, 8},
      {"Australia/Lord_Howe", 2018, 10, 7, 23, 59, 8},
      {"Australia/Lord_Howe", 2019, 4, 7, 0, 0, 46},
      {"Australia/Lord_Howe", 2019, 4, 7, 23, 59, 46},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(std::string(m.zone) + " " + std::to_string(m.year) + "-" + std::to_string(m.month) + "-" +
                 std::to_string(m.day) + " " + std::to_string(m.hour) + ":" + std::to_string(m.minute));
    const LocalCalendar calendar(m.zone, "en_US");
    EXPECT_EQ(OpeningLines::line(wall(calendar, m), calendar), OpeningLines::lines[m.line]);
  }
}

TEST(OpeningLines, ConsecutiveDaysTakeConsecutiveLinesAndWrap) {
  const LocalCalendar calendar("Europe/Berlin", "de_DE");
  LocalCalendar::Cursor cursor(calendar);
  // Over a year holding both daylight-saving changes, from line 47 back to 0 twice.
  Date day = *cursor.wallTime(2000, 12, 31, 12, 0);
  std::int64_t previous = OpeningLines::dayNumber(day, calendar);
  EXPECT_EQ(previous, -1);
  for (int i = 0; i < 400; ++i) {
    day = *cursor.adding(CalendarUnit::day, 1, day);
    const std::int64_t number = OpeningLines::dayNumber(day, calendar);
    ASSERT_EQ(number, previous + 1);
    EXPECT_EQ(OpeningLines::line(day, calendar), OpeningLines::lines[static_cast<std::size_t>(number % 48)]);
    previous = number;
  }
}

TEST(OpeningLines, TheFirstAndLastLinesAreTheOnesUsersSee) {
  EXPECT_EQ(OpeningLines::lines.front(), "Begin where you are.");
  EXPECT_EQ(OpeningLines::lines.back(), "Think quietly.");
}

TEST(IntroLine, EachChoiceShowsItsLine) {
  const LocalCalendar calendar("Europe/Berlin", "en_US");
  const Date now = *parseISO8601("2001-01-01T14:07:00Z");  // 15:07 in Berlin
  int asked = 0;
  const auto summary = [&asked] {
    ++asked;
    return std::string("Nothing on the calendar. 2 to-dos waiting.");
  };
  EXPECT_EQ(IntroLine::line(IntroContent::quote, now, calendar, summary), "Begin where you are.");
  EXPECT_EQ(IntroLine::line(IntroContent::time, now, calendar, summary), "3:07\u202FPM  ·  Monday, January 1");
  EXPECT_EQ(IntroLine::line(IntroContent::name, now, calendar, summary), std::nullopt);
  EXPECT_EQ(IntroLine::line(IntroContent::nothing, now, calendar, summary), std::nullopt);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(IntroLine::line(IntroContent::summary, now, calendar, summary), "Nothing on the calendar. 2 to-dos waiting.");
  EXPECT_EQ(asked, 1);
}

TEST(IntroLine, TheTimeAndDateFollowTheLocaleAndZone) {
  const Date now = *parseISO8601("2026-12-14T14:07:00Z");
  const struct {
    const char* zone;
    const char* locale;
    const char* expected;
  } cases[] = {
      {"Europe/Berlin", "de_DE", "15:07  ·  Montag, 14. Dezember"},
      // The locale writes a narrow no-break space before its day period.
      {"America/New_York", "en_US", "9:07\u202FAM  ·  Monday, December 14"},
      {"Pacific/Kiritimati", "en_GB", "04:07  ·  Tuesday, 15 December"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(IntroLine::timeAndDate(now, LocalCalendar(c.zone, c.locale)), c.expected);
  }
}

}  // namespace

}  // namespace opening_lines_tests
