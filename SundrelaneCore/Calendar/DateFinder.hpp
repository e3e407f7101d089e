#pragma once

#include <optional>
#include <string_view>

#include "Calendar/LocalCalendar.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Text.hpp"

// Finds the first date or time written in an English text, the way people write them in to-dos. A heuristic
// of our own (no such detector ships for Linux), measured on a labelled sample in its tests.
//
// What it reads (any letter case unless said otherwise):
// - days: "today", "tonight", "tomorrow" (also "tmrw"), "the day after tomorrow"; weekday names, optionally
//   after "this", "coming" or "next" (the abbreviations "Mon" to "Sun" only with a capital first letter);
//   "next week", "next month", "this weekend", "the end of the month", "in 3 days", "in two weeks";
// - dates: "3 March", "3rd of March", "March 3rd", "Mar. 3, 2026", "the 15th", "3/14", "3/14/2026",
//   "2026-03-14" (also with "T15:30"); a weekday written before a date ("Friday, March 6") joins it;
// - times: "3pm", "3 p.m.", "9:30 a.m.", "15:30", "noon", "midnight", "5 o'clock", ranges such as "3-4pm"
//   (the start counts); a bare hour only as "at 5" right after a day ("tomorrow at 5");
// - parts of a day after a day: "tomorrow morning", "Friday evening"; also "this afternoon".
// Neighbouring pieces join into one expression across spaces, a comma, "at", "@", "on", "by" or "around":
// "tomorrow at 3pm", "3pm on Friday", "next Tuesday morning".
//
// How it reads them against `now` in `calendar`:
// - a weekday alone or after "this"/"coming" is the next such day, today included; after "next" the first one
//   after today; a date without a year is the next such date, today included; numeric dates read month first
//   ("3/14") unless the first number cannot be a month or the locale writes the day first (not US English);
// - a time without a day is its next occurrence (today, or tomorrow once passed); "midnight" is the end of its
//   day (00:00 of the next); a bare "at 5" or "5 o'clock" means 1 to 6 in the afternoon and 7 to 11 in the
//   morning, or the afternoon and evening after "tonight", "afternoon" and "evening";
// - parts of a day: morning 09:00, afternoon 15:00, evening 19:00, night and "tonight" 21:00; a day without
//   a time is its noon.
namespace sundrelane::DateFinder {

struct Found {
  Text::Range range;  // UTF-16 units of the text
  Date date;

  bool operator==(const Found&) const = default;
};

// The first expression, or nothing. Never throws but std::bad_alloc. Pure; any thread.
std::optional<Found> first(std::string_view text, Date now, const LocalCalendar& calendar);

}  // namespace sundrelane::DateFinder
