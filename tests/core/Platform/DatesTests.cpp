/*
 * Tests two text forms of a `Date`: the internet date-time in whole seconds and the compact
 * history stamp in milliseconds. Expected dates are built by `at` from seconds since 1970, so they
 * do not depend on the parser or formatter under test. Writing rounds down to the unit of the form
 * and clamps to years 0000 to 9999; reading takes the exact form or gives nothing. The round trips
 * therefore compare with the date floored to that unit.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Platform/Dates.hpp"

namespace dates_tests {

using namespace sundrelane;
using namespace std::chrono;

namespace {

// The extra milliseconds are signed and simply added: `at(0, -500)` is half a second before 1970,
// and `at(-1, 999)` is one millisecond before it. The cast converts the sum to whatever tick
// `Date` uses.
Date at(std::int64_t secondsSinceEpoch, std::int64_t extraMilliseconds = 0) {
  return Date{duration_cast<Date::duration>(seconds{secondsSinceEpoch} + milliseconds{extraMilliseconds})};
}

constexpr std::int64_t k2026_03_14_092653 = 1773480413;

}  // namespace

TEST(Dates, WritesInternetDateTimeInUtcRoundingDownToTheSecond) {
  struct Case {
    Date date;
    const char* expected;
  };
  // Rounding goes towards the past and not towards zero. One microsecond before 1970 is written as
  // 23:59:59 of the previous day; truncating the count would give 00:00:00 of 1 January instead.
  const Case cases[] = {
      {at(0), "1970-01-01T00:00:00Z"},
      {at(k2026_03_14_092653), "2026-03-14T09:26:53Z"},
      {at(k2026_03_14_092653, 999), "2026-03-14T09:26:53Z"},
      {at(k2026_03_14_092653) + microseconds{1}, "2026-03-14T09:26:53Z"},
      {at(-1), "1969-12-31T23:59:59Z"},
      {at(0, -500), "1969-12-31T23:59:59Z"},  // before 1970 a fraction still belongs to its second
      {at(0) - microseconds{1}, "1969-12-31T23:59:59Z"},
      {at(-14182940), "1969-07-20T20:17:40Z"},
      {at(-2208988800), "1900-01-01T00:00:00Z"},
      {at(951782400), "2000-02-29T00:00:00Z"},
      {at(10413792000), "2300-01-01T00:00:00Z"},
      {at(-11665296000), "1600-05-05T00:00:00Z"},
      {at(-62135596800), "0001-01-01T00:00:00Z"},
      {at(253402300799, 999), "9999-12-31T23:59:59Z"},
      // outside the four-digit years: the nearest date that can be written
      {at(253402300800), "9999-12-31T23:59:59Z"},
      {Date::max(), "9999-12-31T23:59:59Z"},
      {at(-62167219200, -1), "0000-01-01T00:00:00Z"},
      {Date::min(), "0000-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatISO8601(c.date), c.expected);
}

TEST(Dates, ReadsUtcAndNumericOffsets) {
  struct Case {
    const char* text;
    Date expected;
  };
  // An offset is subtracted to reach UTC: 04:56:53-04:30 becomes 09:26:53. The 2262 and 1677 rows
  // lie just past the 9,223,372,036.85 seconds that a signed 64-bit nanosecond count can hold, so
  // they fail if `Date` or a step of the parsing is confined to that range.
  const Case cases[] = {
      {"2026-03-14T09:26:53Z", at(k2026_03_14_092653)},
      {"2026-03-14T10:26:53+01:00", at(k2026_03_14_092653)},
      {"2026-03-14T04:56:53-04:30", at(k2026_03_14_092653)},
      {"2026-03-14T09:26:53+00:00", at(k2026_03_14_092653)},
      {"2026-03-14T09:26:53-00:00", at(k2026_03_14_092653)},
      {"2026-03-15T00:26:53+15:00", at(k2026_03_14_092653)},  // the offset moves the day back
      {"1969-12-31T23:59:59Z", at(-1)},
      {"1900-01-01T00:00:00Z", at(-2208988800)},
      {"2000-02-29T00:00:00Z", at(951782400)},
      {"2024-02-29T12:00:00Z", at(1709208000)},
      {"2262-04-11T23:47:17Z", at(9223372037)},
      {"1677-09-21T00:12:43Z", at(-9223372037)},
      {"2300-01-01T00:00:00Z", at(10413792000)},
      {"1600-05-05T00:00:00Z", at(-11665296000)},
      {"0001-01-01T00:00:00Z", at(-62135596800)},
      {"0000-01-01T00:00:00Z", at(-62167219200)},
      {"9999-12-31T23:59:59Z", at(253402300799)},
      {"9999-12-31T23:59:59-01:00", at(253402304399)},  // past the last year that can be written
  };
  for (const auto& c : cases) {
    const auto parsed = parseISO8601(c.text);
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(Dates, RefusesAnythingButTheExactForm) {
  // Most rows differ from a valid text in one place, so each guards a separate check. The row with
  // \xd9 puts a byte above 127 where a digit belongs; it is negative where `char` is signed.
  const char* refused[] = {
      "",
      "2026-03-14",                // no time
      "2026-03-14T09:26Z",         // no seconds
      "2026-03-14T09:26:53",       // no zone
      "2026-03-14T09:26:53.123Z",  // fractional seconds
      "2026-03-14T09:26:53.5+01:00",
      "2026-03-14t09:26:53Z",  // lower-case letters
      "2026-03-14T09:26:53z",
      "2026-03-14 09:26:53Z",
      "2026-13-14T09:26:53Z",  // month 13
      "2026-00-14T09:26:53Z",
      "2026-02-30T09:26:53Z",  // 30 February
      "2025-02-29T09:26:53Z",  // not a leap year
      "1900-02-29T00:00:00Z",
      "2026-03-00T09:26:53Z",
      "2026-04-31T09:26:53Z",
      "2026-03-14T24:00:00Z",  // hour 24
      "2026-03-14T09:60:00Z",  // minute 60
      "2026-03-14T09:26:60Z",  // no leap seconds
      "2026-03-14T09:26:99Z",
      " 2026-03-14T09:26:53Z",  // surrounding text
      "2026-03-14T09:26:53Z ",
      "2026-03-14T09:26:53ZZ",
      "2026-03-14T09:26:53Z\n",
      "+2026-03-14T09:26:53Z",
      "26-03-14T09:26:53Z",
      "2026-3-14T09:26:53Z",
      "2026/03/14T09:26:53Z",
      "2026-03-14T09-26-53Z",
      "2026-03-14T09:26:53+0100",  // offsets need their colon
      "2026-03-14T09:26:53+01",
      "2026-03-14T09:26:53+24:00",  // offset out of range
      "2026-03-14T09:26:53+01:60",
      "2026-03-14T09:26:53 01:00",
      "2026-03-14T09:26:53Z01:00",
      "2026-03-14T0a:26:53Z",
      "2026-03-14T09:2\xd9:53Z",
      "10000-01-01T00:00:00Z",
      "-0001-01-01T00:00:00Z",
  };
  for (const char* text : refused) EXPECT_FALSE(parseISO8601(text).has_value()) << text;
}

TEST(Dates, InternetDateTimeRoundTripsWholeSecondsOfEveryFourDigitYear) {
  // `at(-1, -250)` is 1.25 seconds before 1970 and must come back as two whole seconds before it.
  const Date dates[] = {at(0),           at(k2026_03_14_092653, 750), at(-1, -250),
                        at(4102444799),  at(10413792000, 1),          at(-11665296000, 999),
                        at(-62167219200), at(-62135596800),           at(253402300799, 999)};
  for (const Date date : dates)
    EXPECT_EQ(parseISO8601(formatISO8601(date)), floor<seconds>(date)) << formatISO8601(date);
  // Every first and last second of a year.
  for (int y = 0; y <= 9999; y += 7) {
    // The step of 7 shares no factor with 400, so the loop meets every position in the 400-year
    // leap cycle. It ends at 9996; the last second of 9999 is covered by the list above.
    const Date first{sys_days{year{y} / January / 1}};
    const Date last = Date{sys_days{year{y} / December / 31}} + hours{23} + minutes{59} + seconds{59};
    for (const Date date : {first, last}) EXPECT_EQ(parseISO8601(formatISO8601(date)), date) << y;
  }
}

TEST(Dates, HistoryStampWritesMillisecondsInUtc) {
  struct Case {
    Date date;
    const char* expected;
  };
  // The stamp drops what lies below a millisecond, so 123.999 milliseconds is written as 123.
  // Dates outside the four-digit years clamp to the first or last millisecond that can be written.
  const Case cases[] = {
      {at(k2026_03_14_092653, 123), "20260314T092653123"},
      {at(k2026_03_14_092653, 123) + microseconds{999}, "20260314T092653123"},
      {at(1709647629, 123), "20240305T140709123"},
      {at(0), "19700101T000000000"},
      {at(0) - microseconds{1}, "19691231T235959999"},
      {at(10413792000, 7), "23000101T000000007"},
      {Date::max(), "99991231T235959999"},
      {Date::min(), "00000101T000000000"},
      {at(-2208988800, 5), "19000101T000000005"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatHistoryStamp(c.date), c.expected);
}

TEST(Dates, HistoryStampReadsOnlyItsEighteenCharacters) {
  struct Case {
    const char* text;
    std::optional<Date> expected;
  };
  // Comparing optionals lets one table hold accepted and refused texts. The accepted form is eight
  // date digits, a `T` and nine time digits; month, day, hour, minute and second are still checked
  // for range.
  const Case cases[] = {
      {"20260314T092653123", at(k2026_03_14_092653, 123)},
      {"20240305T140709123", at(1709647629, 123)},
      {"19691231T235959999", at(-1, 999)},
      {"20240229T000000000", at(1709164800)},
      {"20260314T092653123-2", std::nullopt},  // the counter is the caller's to cut off
      {"20260314T092653123-", std::nullopt},
      {"20260314T09265312", std::nullopt},
      {"2026-03-14T09:26:53Z", std::nullopt},
      {"20260314t092653123", std::nullopt},
      {"20260314T092653.23", std::nullopt},
      {"20261314T092653123", std::nullopt},
      {"20250229T092653123", std::nullopt},
      {"20260314T242653123", std::nullopt},
      {"20260314T096053123", std::nullopt},
      {"20260314T092660123", std::nullopt},
      {"+0260314T092653123", std::nullopt},
      {"00010101T000000000", at(-62135596800)},
      {"99991231T235959999", at(253402300799, 999)},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseHistoryStamp(c.text), c.expected) << c.text;
}

TEST(Dates, HistoryStampRoundTripsMilliseconds) {
  // `at(-1, -1)` is 1001 milliseconds before 1970, which checks that the fraction is split off
  // correctly for negative counts.
  const Date dates[] = {at(k2026_03_14_092653, 1), at(-1, -1), at(4102444799, 999) + microseconds{500},
                        at(-11665296000, 3), at(10413792000, 999)};
  for (const Date date : dates) EXPECT_EQ(parseHistoryStamp(formatHistoryStamp(date)), floor<milliseconds>(date));
}

TEST(Dates, HistoryStampsSortAsTheirDates) {
  // The two dates are one millisecond apart across a second boundary: ...092653999 and
  // ...092654000. Plain text order matches time order because the fields have fixed widths and run
  // from year down to millisecond.
  const Date earlier = at(k2026_03_14_092653, 999);
  const Date later = at(k2026_03_14_092653 + 1, 0);
  EXPECT_LT(formatHistoryStamp(earlier), formatHistoryStamp(later));
  // The same holds across 1970, where the count since the epoch changes sign: 19691231T235959999
  // sorts before 19700101T000000000.
  EXPECT_LT(formatHistoryStamp(at(-1, 999)), formatHistoryStamp(at(0)));
}

}  // namespace dates_tests
