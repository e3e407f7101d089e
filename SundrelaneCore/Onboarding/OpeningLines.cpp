/*
 * Chooses one of 48 fixed sentences from the calendar day. dayNumber() turns a moment into a count
 * of local days, and line() wraps that count into the table, so the choice needs no stored state
 * and stays the same throughout a local day.
 */
#include "Onboarding/OpeningLines.hpp"

#include <cmath>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace sundrelane::OpeningLines {

// The position decides the day, so inserting or moving a line shifts what later days show. Too
// many lines for `count` fail to compile, but too few would leave empty views at the end.
const std::array<std::string_view, count> lines = {
    "Begin where you are.",
    "One thing at a time.",
    "Slow is a kind of fast.",
    "Let the question be quiet.",
    "What you attend to, you become.",
    "Rest is part of the work.",
    "Breathe in. Begin.",
    "Notice, then decide.",
    "A small step, taken, is a path.",
    "Be curious before you are certain.",
    "Today needs only your next honest hour.",
    "Let what is done be done.",
    "Clarity comes after stillness.",
    "Make room for the idea you have not had yet.",
    "Gentle is not the same as weak.",
    "The tide does not hurry, and still arrives.",
    "Keep what is true. Let the rest go.",
    "Look up. The sky has been there all along.",
    "Write it down; let your mind rest.",
    "Ask a better question.",
    "Mend what is broken with gold.",
    "Every morning is a small first draft.",
    "Listen first.",
    "Enough is a place you can reach.",
    "Not everything urgent is important.",
    "Walk the same ground with new eyes.",
    "Your attention is the gift you give.",
    "Let the day unfold; you need not push it.",
    "Wonder is a way of paying attention.",
    "Quiet the room, hear the thought.",
    "Do the next right thing.",
    "Learning is a long, kind conversation.",
    "Be where your feet are.",
    "A calm mind sees farther.",
    "Begin again, as often as you need.",
    "Plant something small today.",
    "The waves return. So can you.",
    "Light arrives a little at a time.",
    "Choose depth over speed.",
    "Hold plans loosely, values firmly.",
    "Soft light, steady hands.",
    "What matters is usually quiet.",
    "Let curiosity lead; let care follow.",
    "Even the longest river begins small.",
    "Tend your attention like a garden.",
    "There is time for what matters.",
    "Today, simply, be present.",
    "Think quietly.",
};

namespace {
// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceSeconds = 978307200.0;
}  // namespace

std::int64_t dayNumber(Date date, const LocalCalendar& calendar) {
  LocalCalendar::Cursor cursor(calendar);
  const Date start = cursor.startOfDay(date);
  const double startMilliseconds =
      static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count());
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0, daylight = 0;
  // `false` says the time passed is UTC, not local. ICU reports both offsets in milliseconds, and
  // their sum is the distance from UTC. For 2001-07-01 in New York the day starts at 04:00 UTC, so
  // `seconds` is 181 days plus 14400, the offset is -18000 + 3600 = -14400, and the result is day
  // 181.
  cursor.icu().getTimeZone().getOffset(startMilliseconds, false, raw, daylight, status);
  if (U_FAILURE(status)) raw = daylight = 0;  // the unknown zone keeps UTC
  const double seconds = startMilliseconds / 1000.0 - kReferenceSeconds;
  const double offset = (static_cast<double>(raw) + static_cast<double>(daylight)) / 1000.0;
  // The start of a local day plus its offset is a whole number of days from the reference, give or take the
  // few seconds of an old zone's local mean time; rounding absorbs them.
  return std::llround((seconds + offset) / 86400.0);
}

std::string_view line(Date date, const LocalCalendar& calendar) {
  // The remainder takes the sign of the day number, so days before 2001 can give a negative one.
  // Day -1 leaves -1, which becomes 47, the last line; day -48 leaves 0 and needs no correction;
  // day 48 starts again at the first line.
  std::int64_t index = dayNumber(date, calendar) % static_cast<std::int64_t>(count);
  if (index < 0) index += static_cast<std::int64_t>(count);
  return lines[static_cast<std::size_t>(index)];
}

}  // namespace sundrelane::OpeningLines
