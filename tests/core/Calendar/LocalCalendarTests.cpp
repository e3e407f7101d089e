#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Calendar/LocalCalendar.hpp"
#include "support/LocalTimes.hpp"

namespace local_calendar_tests {

using namespace sundrelane;
using orvik::test::localTime;

// Formatters are kept for the calendar last asked for and made again for another zone, locale or week
// start; every call still gets its own calendar's words, in any order.
TEST(LocalCalendar, KeptFormattersFollowEachCallsZoneLocaleAndWeekStart) {
  struct Case {
    const char* zone;
    const char* locale;
    int firstWeekday;
    const char* skeleton;
    std::string text;
    int weekStart;  // the calendar's first weekday: the locale's own for 0
  };
  const Date lateMonday = localTime("UTC", 2025, 3, 3, 23, 30);  // already Tuesday in Berlin
  const std::vector<Case> cases{
      {"UTC", "en_US", 0, "yMMMMEEEEd", "Monday, March 3, 2025", 1},
      {"Europe/Berlin", "en_US", 0, "yMMMMEEEEd", "Tuesday, March 4, 2025", 1},
      {"Europe/Berlin", "de_DE", 0, "yMMMMEEEEd", "Dienstag, 4. März 2025", 2},
      {"Europe/Berlin", "de_DE", 1, "yMMMMEEEEd", "Dienstag, 4. März 2025", 1},
      {"UTC", "en_US", 2, "yMMMMEEEEd", "Monday, March 3, 2025", 2},
      {"America/New_York", "en_US", 0, "Hm", "18:30", 1},
      {"Europe/Berlin", "de_DE", 0, "Hm", "00:30", 2},
      {"UTC", "en_US", 0, "Hm", "23:30", 1},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      const LocalCalendar calendar(c.zone, c.locale, c.firstWeekday);
      EXPECT_EQ(calendar.formatted(lateMonday, c.skeleton), c.text) << c.zone << " " << c.locale << " " << c.skeleton;
      EXPECT_EQ(calendar.firstWeekday(), c.weekStart) << c.zone << " " << c.locale << " " << c.firstWeekday;
    }
}

// A Formatter outlives a change of zone, and several threads may use the same one at once.
TEST(LocalCalendar, AFormatterKeepsItsZoneAndServesManyThreads) {
  const LocalCalendar berlin("Europe/Berlin", "de_DE");
  const LocalCalendar::Formatter berlinTime(berlin, "Hm");
  EXPECT_EQ(LocalCalendar("Asia/Tokyo", "ja_JP").formatted(localTime("UTC", 2025, 3, 3, 12), "Hm"), "21:00");
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      const Date at = localTime("Europe/Berlin", 2025, 3, 3, 10 + t, 15);
      const std::string expected = std::to_string(10 + t) + ":15";
      for (int i = 0; i < 300; ++i) wrong[t] += berlinTime(at) != expected;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace local_calendar_tests
