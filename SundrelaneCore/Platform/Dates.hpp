#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sundrelane {

// A point in time, as every record stores it. It counts microseconds, so it holds every date the text
// forms below can write (years 0000 to 9999) and far beyond.
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// The system clock's current time, rounded down to a whole microsecond.
Date currentDate() noexcept;

// All functions below are pure: they read no locale, time zone or environment, and any thread may call
// them.

// The internet date-time form (RFC 3339) in UTC with whole seconds: ‘2026-03-14T09:26:53Z’. Fractions
// of a second are dropped by rounding down, so dates before 1970 keep the second they fall in. A date
// outside the years 0000 to 9999 is written as the nearest one inside, so the text always reads back.
std::string formatISO8601(Date date);

// Reads exactly "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a numeric offset "+hh:mm" / "-hh:mm" (converted
// to UTC). Gives nothing for anything else: fractional seconds, a missing time or zone, lower-case "t" or
// "z", a field out of range (month 13, 30 February, hour 24, minute or second 60), or surrounding text.
// Every year from 0000 to 9999 is read.
std::optional<Date> parseISO8601(std::string_view text);

// The page-history stamp "yyyyMMdd'T'HHmmssSSS" in UTC, 18 characters: ‘20260314T092653123’.
// Sub-millisecond parts are dropped by rounding down; a date outside the years 0000 to 9999 is written as
// the nearest one inside.
std::string formatHistoryStamp(Date date);

// Reads exactly the 18-character stamp form; a counter suffix such as "-2" is not part of it, so
// callers pass the stamp's first 18 characters. Gives nothing on any other text or an out-of-range
// field.
std::optional<Date> parseHistoryStamp(std::string_view text);

}  // namespace sundrelane
