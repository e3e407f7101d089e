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

// 2026-03-01T09:30:00Z.
inline constexpr std::int64_t k2026_03_01_093000 = 1772357400;

}  // namespace orvik::test
