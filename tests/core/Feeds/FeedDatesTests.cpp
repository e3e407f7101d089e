#include <gtest/gtest.h>

#include <unicode/timezone.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Feeds/FeedDates.hpp"
#include "support/LocalTimes.hpp"
#include "support/TestDates.hpp"

namespace feed_dates_tests {

using namespace sundrelane;
using namespace std::chrono;

namespace {

// Reads dates with a known default time zone, and puts the zone back afterwards.
class FeedDatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.reset(icu::TimeZone::createDefault());
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin"));
  }
  void TearDown() override { icu::TimeZone::setDefault(*saved_); }

 private:
  std::unique_ptr<icu::TimeZone> saved_;
};

}  // namespace

TEST_F(FeedDatesTest, ReadsEveryForm) {
  const Date june10 = orvik::test::utcDate(2025, 6, 10, 4, 0, 0);
  const std::vector<std::pair<std::string, std::optional<Date>>> cases = {
      {"2025-06-10T04:00:00Z", june10},
      {"2025-06-10T06:00:00+02:00", june10},
      {"2025-06-09T23:00:00-05:00", june10},
      {" \n\t2025-06-10T04:00:00Z\n ", june10},
      {"2025-06-10T04:00:00.5Z", june10 + milliseconds(500)},
      {"2025-06-10T04:00:00.123456789Z", june10 + microseconds(123456)},
      {"2025-06-10T06:00:00.250+02:00", june10 + milliseconds(250)},
      {"Tue, 10 Jun 2025 04:00:00 GMT", june10},
      {"Tue, 10 Jun 2025 04:00:00 UT", june10},
      {"Tue, 10 Jun 2025 04:00:00 +0000", june10},
      {"Tue, 10 Jun 2025 06:30:00 +0230", june10},
      {"Tue, 10 Jun 2025 00:00:00 -0400", june10},
      {"Tue, 10 Jun 2025 00:00:00 EDT", june10},
      {"Mon, 09 Jun 2025 21:00:00 PDT", june10},
      {"Mon, 09 Jun 2025 23:00:00 EST", june10},
      {"Tue, 10 Jun 2025 04:00 GMT", june10},
      {"Tue, 10 Jun 2025 00:00 -0400", june10},
      {"10 Jun 2025 04:00:00 GMT", june10},
      {"2025-06-10", orvik::test::localTime("Europe/Berlin", 2025, 6, 10)},
      {"2025-12-24", orvik::test::localTime("Europe/Berlin", 2025, 12, 24)},
      {"", std::nullopt},
      {" \n ", std::nullopt},
      {"yesterday", std::nullopt},
      {"2025-13-01", std::nullopt},
      {"2025-02-30T04:00:00Z", std::nullopt},
      {"Tue, 10 Jun 2025 04:00:00 GMT and more", std::nullopt},
      {"Tue, 10 Foo 2025 04:00:00 GMT", std::nullopt},
  };
  const FeedDates::Reader reader;
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(reader.parse(text), expected) << '"' << text << '"';
    EXPECT_EQ(FeedDates::parse(text), expected) << '"' << text << "\" alone";
  }
}

}  // namespace feed_dates_tests
