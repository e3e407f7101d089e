#pragma once

#include <chrono>
#include <cstdint>

#include "Platform/Dates.hpp"

namespace orvik::test {

// The point `secondsSinceEpoch` (plus some milliseconds) after 1970-01-01T00:00:00Z.
inline sundrelane::Date at(std::int64_t secondsSinceEpoch, std::int64_t extraMilliseconds = 0) {
  using namespace std::chrono;
  return sundrelane::Date{
      duration_cast<sundrelane::Date::duration>(seconds{secondsSinceEpoch} + milliseconds{extraMilliseconds})};
}

// The moment of a UTC calendar date and time of day.
inline sundrelane::Date utcDate(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0) {
  using namespace std::chrono;
  return sundrelane::Date{duration_cast<sundrelane::Date::duration>(
      sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)).time_since_epoch() +
      hours(hour) + minutes(minute) + seconds(second))};
}

// 2026-03-01T09:30:00Z.
inline constexpr std::int64_t k2026_03_01_093000 = 1772357400;

}  // namespace orvik::test
