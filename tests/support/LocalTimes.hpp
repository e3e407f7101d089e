#pragma once

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Platform/Dates.hpp"

// Local wall times in a named zone, read and written with ICU directly, so calendar tests state their
// expectations without going through the code under test.
namespace orvik::test {

// The moment of the wall time year-month-day hour:minute in `zone` (ICU's default reading of a skipped or
// repeated wall time).
inline sundrelane::Date localTime(const char* zone, int year, int month, int day, int hour = 0, int minute = 0) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(zone), icu::Locale::getUS(), status);
  calendar.clear();
  calendar.set(year, month - 1, day, hour, minute, 0);
  const UDate millis = calendar.getTime(status);
  if (U_FAILURE(status)) throw std::runtime_error("bad local time");
  return sundrelane::Date{std::chrono::milliseconds{static_cast<long long>(millis)}};
}

// `date` as "yyyy-MM-dd HH:mm" in `zone`; with `pattern` any ICU pattern.
inline std::string localText(sundrelane::Date date, const char* zone, const char* pattern = "yyyy-MM-dd HH:mm") {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(icu::UnicodeString(pattern), icu::Locale::getUS(), status);
  format.adoptTimeZone(icu::TimeZone::createTimeZone(zone));
  icu::UnicodeString text;
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count();
  format.format(static_cast<UDate>(millis), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace orvik::test
