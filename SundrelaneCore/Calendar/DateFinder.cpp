/*
 * Finds the first date or time expression in a text and turns it into a moment, seen from a given
 * now and calendar. A `Collector` runs one pattern after another over the text and stores each
 * accepted match as a `Piece`; its `ordered()` then sorts them and drops overlaps. `first()` walks
 * that list, joins neighbouring pieces such as a day, a part of the day and a time, and stops at
 * the first group that yields a moment. Positions are UTF-16 offsets throughout, and the patterns
 * know English words only.
 */
#include "Calendar/DateFinder.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include <unicode/locid.h>

#include "Platform/Regex.hpp"

namespace sundrelane::DateFinder {

namespace {

using namespace std::chrono;

// White space that may repeat without bound is written "[\s]", never "\s": ICU keeps a backtracking state
// for every character a repeated "\s" takes, so a long run of spaces overflows its stack and the match
// fails, while a repeated set is one loop that keeps a single state however far it runs.
//
// Word edges: a piece starts and ends where no letter, digit or underscore touches it.
#define ORVIK_B R"((?<![\p{L}\p{N}_]))"
#define ORVIK_E R"((?![\p{L}\p{N}_]))"
// The names form a capturing group, so they take a group number in whichever pattern they are
// spliced into: group 1 in `monthDay`, group 2 in `dayMonth`.
#define ORVIK_MONTHS \
  "(january|february|march|april|may|june|july|august|september|october|november|december|jan|feb|mar|apr|jun|" \
  "jul|aug|sept|sep|oct|nov|dec)"

Regex caseless(const char* text) { return Regex(text, Regex::Options{.caseInsensitive = true}); }

// The kind decides what a piece may do in `first()`: a day or a time can be an expression by
// itself, a part of the day only refines a day before it, and a bare hour still has to be placed
// before or after noon.
enum class Kind { day, part, time, bareHour };

// One match, covering `begin` up to but not including `end`. Which fields count depends on `kind`;
// on a day piece `hour` and `minute` are read only when `hasImpliedHour` is set.
struct Piece {
  Kind kind = Kind::day;
  std::size_t begin = 0;  // UTF-16
  std::size_t end = 0;
  year_month_day day{};       // day
  bool weekdayOnly = false;   // a weekday name, which a following date replaces
  bool closeOfDay = false;    // "EOD", "COB": today unless a day follows
  int hour = 12;              // part, time, bareHour, and the implied hour of "tonight" and "this morning"
  int minute = 0;
  bool hasImpliedHour = false;
  bool endOfDay = false;      // midnight: 24:00 of its day
  bool afternoonContext = false;  // "tonight", "afternoon", "evening", "night": a bare hour is after noon
};

// Computed once per search so that the patterns share one idea of today. `weekday` uses the same
// numbers as `weekdayNumber`, which lets the two be subtracted modulo 7.
struct Today {
  year_month_day date;
  int weekday;  // 1 Sunday to 7 Saturday
  int firstWeekday;
  bool monthFirst;  // numeric dates read month first
  bool english;
};

// Three letters are enough to tell the months apart, so "Sept", "sep" and "September" all give 9.
// Anything else gives 0, which the range checks in `nextDate` and `datedYear` refuse.
int monthNumber(std::string name) {
  static constexpr std::array<std::string_view, 12> prefixes{"jan", "feb", "mar", "apr", "may", "jun",
                                                             "jul", "aug", "sep", "oct", "nov", "dec"};
  name = Text::lowercased(name).substr(0, 3);
  for (std::size_t i = 0; i < prefixes.size(); ++i)
    if (name == prefixes[i]) return int(i) + 1;
  return 0;
}

int weekdayNumber(std::string name) {
  static constexpr std::array<std::string_view, 7> prefixes{"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  name = Text::lowercased(name).substr(0, 3);
  for (std::size_t i = 0; i < prefixes.size(); ++i)
    if (name == prefixes[i]) return int(i) + 1;
  return 0;
}

// The index of a word is its value. The pattern in `days()` admits at most three digits, which
// keeps `stoi` within range.
int smallNumber(const std::string& word) {
  static constexpr std::array<std::string_view, 11> words{"zero", "one", "two", "three", "four", "five",
                                                          "six",  "seven", "eight", "nine", "ten"};
  const std::string lower = Text::lowercased(word);
  if (lower == "a" || lower == "an") return 1;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (lower == words[i]) return int(i);
  return std::stoi(lower);  // the pattern allows only digits otherwise
}

// Going through `sys_days` carries over month and year ends: 30 January plus 3 is 2 February in a
// common year.
year_month_day plusDays(year_month_day date, int count) { return year_month_day{sys_days{date} + days{count}}; }

// The first valid date month/day in `year` or a later year (29 February waits for a leap year).
std::optional<year_month_day> validFrom(int yearNumber, int monthNumber, int dayNumber) {
  // Nine years are enough because leap years can lie eight apart: from 2097 the next 29 February
  // is in 2104, 2100 being a common year.
  for (int y = yearNumber; y < yearNumber + 9; ++y) {
    const year_month_day date{year{y} / month{unsigned(monthNumber)} / day{unsigned(dayNumber)}};
    if (date.ok()) return date;
  }
  return std::nullopt;
}

// A date written without its year: the next one, today included.
std::optional<year_month_day> nextDate(const Today& today, int monthNumber, int dayNumber) {
  if (monthNumber < 1 || monthNumber > 12 || dayNumber < 1 || dayNumber > 31) return std::nullopt;
  std::optional<year_month_day> date = validFrom(int(today.date.year()), monthNumber, dayNumber);
  // On 10 June 2025, "June 10" stays in 2025 and "June 3" becomes 3 June 2026. The search restarts
  // from next year, so a past 29 February moves on to the next leap year.
  if (date && sys_days{*date} < sys_days{today.date})
    date = validFrom(int(today.date.year()) + 1, monthNumber, dayNumber);
  return date;
}

// A written year is taken at its word: the date may lie in the past, and one that does not exist,
// such as 29 February 2025, is refused instead of moved.
std::optional<year_month_day> datedYear(int yearNumber, int monthNumber, int dayNumber) {
  if (monthNumber < 1 || monthNumber > 12 || dayNumber < 1 || dayNumber > 31) return std::nullopt;
  const year_month_day date{year{yearNumber} / month{unsigned(monthNumber)} / day{unsigned(dayNumber)}};
  if (!date.ok()) return std::nullopt;
  return date;
}

// Two digits mean this century, so "25" is 2025; four digits are used as they are.
int yearOf(const std::string& digits) {
  const int value = std::stoi(digits);
  return digits.size() == 2 ? 2000 + value : value;
}

// Collects the pieces one pattern finds.
class Collector {
 public:
  // Both arguments are kept by reference and must outlive the collector.
  Collector(const Regex::Subject& subject, const Today& today) : subject_(subject), today_(today) {}

  // `read` gets a piece that already has the span of its match and fills in the rest. It may
  // shorten the span, and by returning false it discards the match.
  template <typename Read>
  void each(const Regex& regex, Read&& read) {
    for (const Regex::Match& match : regex.allMatches(subject_)) {
      Piece piece;
      piece.begin = match.range().location;
      piece.end = match.range().end();
      if (read(match, piece)) pieces_.push_back(piece);
    }
  }

  // Adds the pieces that name a day. Patterns may match the same text twice, since `ordered()`
  // settles overlaps later. The regexes are static, so they are compiled once, on first use.
  void days() {
    // The groups tell the cases apart: 1 is the day after tomorrow, 2 today, 3 tonight. With none
    // of them set the match is "tomorrow" in one of its spellings.
    static const Regex relative = caseless(ORVIK_B
        R"((?:(?:the[\s]+)?day[\s]+after[\s]+(tomorrow|tmrw)|(today)|(tonight|tonite)|tomorrow|tmrw|tomorow|tommorow|tommorrow))" ORVIK_E);
    each(relative, [&](const Regex::Match& m, Piece& p) {
      p.kind = Kind::day;
      if (m.range(1).found()) {
        p.day = plusDays(today_.date, 2);
      } else if (m.range(2).found()) {
        p.day = today_.date;
      } else if (m.range(3).found()) {
        p.day = today_.date;
        p.hour = 21;
        p.hasImpliedHour = true;
        p.afternoonContext = true;
      } else {
        p.day = plusDays(today_.date, 1);
      }
      return true;
    });

    // Day and part of the day in one piece. It starts before the plain "evening" that
    // `partsAndTimes` finds in "this evening", so it wins in `ordered()`.
    static const Regex thisPart = caseless(ORVIK_B R"(this[\s]+(morning|afternoon|evening))" ORVIK_E);
    each(thisPart, [&](const Regex::Match& m, Piece& p) {
      p.kind = Kind::day;
      p.day = today_.date;
      setPart(Text::lowercased(m.text(1)), p);
      p.hasImpliedHour = true;
      return true;
    });

    static const Regex weekdays = caseless(ORVIK_B
        R"((?:(next)[\s]+|(?:this[\s]+coming|this|coming)[\s]+)?(monday|tuesday|wednesday|thursday|friday|saturday|sunday|mon|tues|tue|wed|thurs|thur|thu|fri|sat|sun)(\.)?)" ORVIK_E);
    each(weekdays, [&](const Regex::Match& m, Piece& p) {
      const std::string name = m.text(2);
      const bool fullName = Text::lowercased(name).ends_with("day");
      if (!fullName) {
        // "sat", "sun" and "wed" are ordinary words; only "Sat", "Sun", "Wed" name days.
        if (!(name[0] >= 'A' && name[0] <= 'Z') || !(name[1] >= 'a' && name[1] <= 'z')) return false;
      } else if (m.range(3).found()) {
        p.end -= 1;  // a full stop after a full name ends the sentence
      }
      const int wanted = weekdayNumber(name);
      // On a Wednesday (4), Monday (2) gives (2 - 4 + 7) % 7 = 5 days ahead. A weekday that is
      // today gives 0, and "next" changes only that case, to 7.
      int ahead = (wanted - today_.weekday + 7) % 7;
      if (m.range(1).found() && ahead == 0) ahead = 7;
      p.kind = Kind::day;
      p.day = plusDays(today_.date, ahead);
      p.weekdayOnly = true;
      return true;
    });

    // The day number may not be followed by a colon, so the 10 of "May 10:30" is not taken for a
    // day of the month.
    static const Regex monthDay = caseless(ORVIK_B ORVIK_MONTHS
        R"(\.?[\s]+(?:the[\s]+)?([0-9]{1,2})(?:st|nd|rd|th)?(?![\p{L}\p{N}_:])(?:,?[\s]+([0-9]{4}))" ORVIK_E ")?");
    each(monthDay, [&](const Regex::Match& m, Piece& p) {
      return dated(m.text(3), monthNumber(m.text(1)), std::stoi(m.text(2)), p);
    });

    static const Regex dayMonth = caseless(ORVIK_B
        R"((?:the[\s]+)?([0-9]{1,2})(?:st|nd|rd|th)?[\s]+(?:of[\s]+)?)" ORVIK_MONTHS R"((\.)?)" ORVIK_E
        R"((?:,?[\s]+([0-9]{4}))" ORVIK_E ")?");
    each(dayMonth, [&](const Regex::Match& m, Piece& p) {
      // After a month name of more than four letters the full stop ends the sentence and is left
      // out of the span; after "Sept." it belongs to the abbreviation. With a year behind it, the
      // stop lies inside the expression and stays.
      if (m.range(3).found() && !m.range(4).found() && m.text(2).size() > 4) p.end -= 1;
      return dated(m.text(4), monthNumber(m.text(2)), std::stoi(m.text(1)), p);
    });

    // Only after a word that sets a date, so "the 3rd quarter" and "the 2nd floor" stay what they are.
    static const Regex dayOfMonth = caseless(
        R"((?<=\b(?:on|by|before|after|until|till|due|from|starting)\s{1,3})the[\s]+([0-9]{1,2})(?:st|nd|rd|th))" ORVIK_E);
    each(dayOfMonth, [&](const Regex::Match& m, Piece& p) {
      const int wanted = std::stoi(m.text(1));
      if (wanted < 1 || wanted > 31) return false;
      // Starts this month, or next month if the day has passed, and steps on until the month is
      // long enough. On 20 June "by the 3rd" gives 3 July, and "by the 31st" gives 31 July because
      // June has 30 days. Stepping from the 1st keeps every intermediate date valid.
      year_month_day monthStart{today_.date.year() / today_.date.month() / 1};
      if (wanted < int(unsigned(today_.date.day()))) monthStart = monthStart + months{1};
      for (int i = 0; i < 12; ++i, monthStart = monthStart + months{1}) {
        const year_month_day date{monthStart.year() / monthStart.month() / day{unsigned(wanted)}};
        if (date.ok()) {
          p.kind = Kind::day;
          p.day = date;
          return true;
        }
      }
      return false;
    });

    static const Regex numeric =
        Regex(R"((?<![\p{L}\p{N}_/.\-:])([0-9]{1,2})/([0-9]{1,2})(?:/([0-9]{4}|[0-9]{2}))?(?![\p{L}\p{N}_/%])([\s]+(?:cups?|tsps?|tbsps?|teaspoons?|tablespoons?|of|inch(?:es)?|in|lbs?|oz|kg|g|miles?|mi|km)\b)?)",
              Regex::Options{.caseInsensitive = true});
    each(numeric, [&](const Regex::Match& m, Piece& p) {
      if (m.range(4).found()) return false;  // a fraction: "1/2 cup", "3/4 of"
      const int a = std::stoi(m.text(1));
      const int b = std::stoi(m.text(2));
      if (a == 24 && b == 7 && !m.range(3).found()) return false;  // "24/7"
      // A number above 12 can only be the day, so 13/5 is 13 May and 5/13 is also in May whatever
      // the locale; only pairs like 3/4 depend on it. If both exceed 12, the month is out of range
      // and `dated` refuses.
      const bool monthFirst = a > 12 ? false : (b > 12 ? true : today_.monthFirst);
      const int monthValue = monthFirst ? a : b;
      const int dayValue = monthFirst ? b : a;
      return dated(m.text(3), monthValue, dayValue, p);
    });

    static const Regex iso = caseless(
        R"((?<![\p{L}\p{N}_\-/.])([0-9]{4})-([0-9]{2})-([0-9]{2})(?:T([0-9]{2}):([0-9]{2}))?(?![\p{L}\p{N}_\-]))");
    each(iso, [&](const Regex::Match& m, Piece& p) {
      if (!dated(m.text(1), std::stoi(m.text(2)), std::stoi(m.text(3)), p)) return false;
      if (m.range(4).found()) {
        const int h = std::stoi(m.text(4));
        const int mi = std::stoi(m.text(5));
        // An impossible time discards the whole match, its date included.
        if (h > 23 || mi > 59) return false;
        // A date with its own time: stored as the implied hour, which a later time would replace.
        p.hour = h;
        p.minute = mi;
        p.hasImpliedHour = true;
      }
      return true;
    });

    static const Regex nextUnit = caseless(ORVIK_B R"(next[\s]+(week|month|weekend))" ORVIK_E);
    each(nextUnit, [&](const Regex::Match& m, Piece& p) {
      const std::string unit = Text::lowercased(m.text(1));
      p.kind = Kind::day;
      if (unit == "week") {
        // "Next week" is the next first day of the week, never today: with weeks starting on
        // Monday (2), a Wednesday (4) gives 5 days ahead and a Monday gives 7.
        int ahead = (today_.firstWeekday - today_.weekday + 7) % 7;
        p.day = plusDays(today_.date, ahead == 0 ? 7 : ahead);
      } else if (unit == "month") {
        // The first of next month; adding months carries December into January of the next year.
        p.day = year_month_day{today_.date.year() / today_.date.month() / 1} + months{1};
      } else {
        p.day = plusDays(comingWeekend(), 7);
      }
      return true;
    });

    static const Regex weekend = caseless(ORVIK_B R"((?:this[\s]+coming|this|the)[\s]+weekend)" ORVIK_E);
    each(weekend, [&](const Regex::Match&, Piece& p) {
      p.kind = Kind::day;
      p.day = comingWeekend();
      return true;
    });

    static const Regex endOf = caseless(ORVIK_B R"((?:the[\s]+)?end[\s]+of[\s]+(?:the[\s]+)?(month|week))" ORVIK_E);
    each(endOf, [&](const Regex::Match& m, Piece& p) {
      p.kind = Kind::day;
      if (Text::lowercased(m.text(1)) == "month") {
        p.day = year_month_day{today_.date.year() / today_.date.month() / last};
      } else {
        // Friday is 6, so on a Friday this is today and on a Saturday it is 6 days ahead.
        p.day = plusDays(today_.date, (6 - today_.weekday + 7) % 7);  // the coming Friday
      }
      return true;
    });

    static const Regex endOfDay = caseless(ORVIK_B R"((?:eod|cob|(?:the[\s]+)?end[\s]+of[\s]+(?:the[\s]+)?day))" ORVIK_E);
    each(endOfDay, [&](const Regex::Match&, Piece& p) {
      p.kind = Kind::day;
      p.day = today_.date;
      p.closeOfDay = true;
      p.hour = 17;
      p.hasImpliedHour = true;
      return true;
    });

    static const Regex inSome = caseless(ORVIK_B
        R"(in[\s]+(a|an|one|two|three|four|five|six|seven|eight|nine|ten|[0-9]{1,3})[\s]+(days?|weeks?))" ORVIK_E);
    each(inSome, [&](const Regex::Match& m, Piece& p) {
      const int count = smallNumber(m.text(1));
      const bool weeks = Text::lowercased(m.text(2)).starts_with("week");
      p.kind = Kind::day;
      p.day = plusDays(today_.date, weeks ? count * 7 : count);
      return true;
    });
  }

  // Adds parts of the day and clock times. Several patterns can start at the same digit, and the
  // longest match is the one kept: in "9:30 pm" the `clock` pattern sees 9:30, but `meridiem` also
  // takes the "pm" and wins with 21:30.
  void partsAndTimes() {
    static const Regex parts = caseless(ORVIK_B R"((?:in[\s]+the[\s]+)?(morning|afternoon|evening|night))" ORVIK_E);
    each(parts, [&](const Regex::Match& m, Piece& p) {
      p.kind = Kind::part;
      setPart(Text::lowercased(m.text(1)), p);
      return true;
    });

    // Also takes in the end of a range, as in "3-5pm" or "3pm-5pm", so that the end does not
    // become a second time. Only the start sets the piece's time.
    static const Regex meridiem = caseless(
        R"((?<![\p{L}\p{N}_.:/])([0-9]{1,2})(?:[:.]([0-9]{2}))?\s?(?:(?:-|–|to)\s?([0-9]{1,2})(?:[:.][0-9]{2})?\s?)?(?:(a)\.?m\.?|p\.?m\.?)(?![\p{L}\p{N}_])(?:\s?[-–]\s?[0-9]{1,2}(?:[:.][0-9]{2})?\s?(?:a\.?m\.?|p\.?m\.?)(?![\p{L}\p{N}_]))?)");
    each(meridiem, [&](const Regex::Match& m, Piece& p) {
      int hour = std::stoi(m.text(1));
      const int minute = m.range(2).found() ? std::stoi(m.text(2)) : 0;
      if (hour < 1 || hour > 12 || minute > 59) return false;
      const bool morning = m.range(4).found();
      bool afternoon = !morning;
      if (m.range(3).found()) {
        const int until = std::stoi(m.text(3));
        if (until < 1 || until > 12) return false;
        // In "3-5pm" the 3 shares the "pm" and becomes 15.
        if (!morning && hour > until && hour != 12) afternoon = false;  // "11-1pm" starts in the morning
      }
      // 12 am is hour 0 and 12 pm stays 12, so 12 is left out of the addition.
      if (hour == 12) hour = afternoon ? 12 : 0;
      else if (afternoon) hour += 12;
      p.kind = Kind::time;
      p.hour = hour;
      p.minute = minute;
      return true;
    });

    // As with am and pm, the end of a range belongs to the span but not to the time: "14:00-15:30"
    // gives 14:00.
    static const Regex clock = Regex(
        R"((?<![\p{L}\p{N}_.:/])([0-9]{1,2}):([0-9]{2})(?::[0-9]{2})?(?![\p{N}:])(?:\s?[-–]\s?[0-9]{1,2}:[0-9]{2}(?![\p{N}:]))?)");
    each(clock, [&](const Regex::Match& m, Piece& p) {
      int hour = std::stoi(m.text(1));
      const int minute = std::stoi(m.text(2));
      if (hour > 23 || minute > 59) return false;
      // "pick up the kids at 3:15" means the afternoon; "03:15" is written by those who mean the night.
      if (today_.english && m.text(1).size() == 1 && hour >= 1 && hour <= 6) hour += 12;
      p.kind = Kind::time;
      p.hour = hour;
      p.minute = minute;
      return true;
    });

    static const Regex named = caseless(ORVIK_B R"((?:12[\s]*)?(noon|midday|mid-day|midnight))" ORVIK_E);
    each(named, [&](const Regex::Match& m, Piece& p) {
      p.kind = Kind::time;
      p.minute = 0;
      if (Text::lowercased(m.text(1)) == "midnight") {
        // Hour 0 would be the start of the named day, so `endOfDay` makes `first()` move on one
        // day: "Friday midnight" is Saturday 00:00.
        p.hour = 0;
        p.endOfDay = true;
      } else {
        p.hour = 12;
      }
      return true;
    });

    // In "at 5 o'clock" the `atHour` pattern matches the same 5, but this match is longer and is
    // the one kept.
    static const Regex oclock = caseless(ORVIK_B R"(([0-9]{1,2})\s?o['’]?\s?clock)" ORVIK_E);
    each(oclock, [&](const Regex::Match& m, Piece& p) {
      const int hour = std::stoi(m.text(1));
      if (hour < 1 || hour > 12) return false;
      p.kind = Kind::bareHour;
      p.hour = hour;
      p.hasImpliedHour = true;  // an o'clock stands alone, unlike "at 5"
      return true;
    });

    // "at 5": the piece is the number; it needs a day next to it ("tomorrow at 5", "at 9 tomorrow").
    static const Regex atHour =
        caseless(R"((?<=(?:\bat\s{1,3}|@\s{0,3}))([0-9]{1,2})(?![\p{L}\p{N}_:/.%]))");
    each(atHour, [&](const Regex::Match& m, Piece& p) {
      const int hour = std::stoi(m.text(1));
      if (hour < 1 || hour > 12) return false;
      p.kind = Kind::bareHour;
      p.hour = hour;
      return true;
    });
  }

  // Pieces in text order; where two overlap, the earlier (at the same place, the longer) wins.
  std::vector<Piece> ordered() {
    // For "this evening" the whole phrase covers 0 to 12 and the plain "evening" 5 to 12. The
    // phrase sorts first, and the second piece is dropped because it begins before 12.
    std::stable_sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) {
      if (a.begin != b.begin) return a.begin < b.begin;
      return a.end > b.end;
    });
    std::vector<Piece> kept;
    for (const Piece& piece : pieces_)
      if (kept.empty() || piece.begin >= kept.back().end) kept.push_back(piece);
    return kept;
  }

 private:
  // The last value, 21, stands for "night", the one word left that the patterns let through.
  static void setPart(const std::string& part, Piece& p) {
    p.hour = part == "morning" ? 9 : part == "afternoon" ? 15 : part == "evening" ? 19 : 21;
    p.minute = 0;
    p.afternoonContext = part != "morning";
  }

  // Shared by the patterns that give a month and a day. An empty `yearText` means the year group
  // did not match and asks for the next such date. On failure the piece is left untouched and the
  // match is dropped.
  bool dated(const std::string& yearText, int monthValue, int dayValue, Piece& p) const {
    const std::optional<year_month_day> date =
        yearText.empty() ? nextDate(today_, monthValue, dayValue) : datedYear(yearOf(yearText), monthValue, dayValue);
    if (!date) return false;
    p.kind = Kind::day;
    p.day = *date;
    return true;
  }

  // The Saturday of the coming weekend, or today while it is the weekend.
  year_month_day comingWeekend() const {
    // Sunday (1) needs its own case, or the formula would give the Saturday six days later. A
    // Wednesday (4) gives 3 days ahead, a Saturday 0.
    if (today_.weekday == 1) return today_.date;
    return plusDays(today_.date, (7 - today_.weekday) % 7);
  }

  const Regex::Subject& subject_;
  const Today& today_;
  std::vector<Piece> pieces_;
};

// Whether the gap between two pieces is only `joiner`.
bool gapIs(const Regex& joiner, const icu::UnicodeString& text, std::size_t from, std::size_t to) {
  // The order matters: the offsets are unsigned, so `to - from` would wrap if `to` were smaller.
  // Gaps above 16 units are refused without running the regex.
  if (to < from || to - from > 16) return false;
  const icu::UnicodeString gap = text.tempSubString(std::int32_t(from), std::int32_t(to - from));
  return joiner.matchesEntirely(Regex::Subject(gap));
}

// What may stand between two pieces of one expression.
bool joins(const icu::UnicodeString& text, std::size_t from, std::size_t to) {
  static const Regex joiner = caseless(R"([\s]*,?[\s]*(?:(?:at|on|by|around|about)[\s]+|@[\s]*)?)");
  return gapIs(joiner, text, from, to);
}

// What may stand between a weekday and the date it names ("Friday, March 6", "Fri 3/6").
bool adjoins(const icu::UnicodeString& text, std::size_t from, std::size_t to) {
  static const Regex joiner(R"([\s]*,?[\s]*)");
  return gapIs(joiner, text, from, to);
}

// Looks at the language alone, so British and American English both count.
bool english(const LocalCalendar& calendar) {
  return std::string_view(icu::Locale::createCanonical(calendar.localeID().c_str()).getLanguage()) == "en";
}

bool monthFirstLocale(const LocalCalendar& calendar) {
  // The locale owns the country text: it must outlive the view.
  const icu::Locale locale = icu::Locale::createCanonical(calendar.localeID().c_str());
  const std::string_view country = locale.getCountry();
  // With en_US, or plain "en", 3/4 is March 4; with en_GB it is 3 April.
  return english(calendar) && (country.empty() || country == "US");
}

}  // namespace

// Tries the pieces in text order as the start of an expression, extends each to the right as far
// as its neighbours fit, and returns the first that gives a moment. The range runs from the first
// piece to the last one taken. Example: "Friday, March 6 at 7pm" starts at the weekday, swaps it
// for 6 March, adds 19:00 and spans the whole phrase.
std::optional<Found> first(std::string_view text, Date now, const LocalCalendar& calendar) {
  LocalCalendar::Cursor cursor(calendar);
  const LocalDay local = cursor.localDay(now);
  const Today today{year_month_day{year{local.year} / month{unsigned(local.month)} / day{unsigned(local.day)}},
                    local.weekday, calendar.firstWeekday(), monthFirstLocale(calendar),
                    english(calendar)};
  const Regex::Subject subject(text);
  Collector collector(subject, today);
  collector.days();
  collector.partsAndTimes();
  const std::vector<Piece> pieces = collector.ordered();

  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& start = pieces[i];
    const bool standsAlone =
        start.kind == Kind::day || start.kind == Kind::time || (start.kind == Kind::bareHour && start.hasImpliedHour);
    // Parts of the day cannot start an expression. A bare hour may go on, because its day can
    // still follow, as in "at 9 tomorrow".
    if (!standsAlone && start.kind != Kind::bareHour) continue;

    const Piece* dayPiece = start.kind == Kind::day ? &start : nullptr;
    const Piece* partPiece = nullptr;
    const Piece* timePiece = start.kind != Kind::day ? &start : nullptr;
    std::size_t end = start.end;
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const Piece& next = pieces[j];
      // Measured from the end of the last piece taken, so an expression grows only through direct
      // neighbours.
      if (!joins(subject.utf16(), end, next.begin)) break;
      bool taken = false;
      switch (next.kind) {
        case Kind::day:
          // The first day found is taken in any position. Replacing one, as a date does with the
          // weekday before it, is possible only until a part of the day or a time has been added.
          if (!dayPiece || (((dayPiece->weekdayOnly && !next.weekdayOnly) || dayPiece->closeOfDay) && !partPiece &&
                            !timePiece && adjoins(subject.utf16(), end, next.begin))) {
            dayPiece = &next;
            taken = true;
          }
          break;
        case Kind::part:
          if (dayPiece && !partPiece && !timePiece) {
            partPiece = &next;
            taken = true;
          }
          break;
        case Kind::time:
          if (!timePiece) {
            timePiece = &next;
            taken = true;
          }
          break;
        case Kind::bareHour:
          // A plain hour needs a day already at this point, while an o'clock does not.
          if (!timePiece && (dayPiece || next.hasImpliedHour)) {
            timePiece = &next;
            taken = true;
          }
          break;
      }
      if (!taken) break;
      end = next.end;
    }

    if (!standsAlone && !dayPiece) continue;  // "at 5" with no day beside it

    // The moment.
    year_month_day date = dayPiece ? dayPiece->day : today.date;
    // Noon is the hour of a day named without any time. Otherwise a written time comes before a
    // part of the day, and that before an hour implied by the day word.
    int hour = 12;
    int minute = 0;
    bool endOfDay = false;
    if (timePiece) {
      hour = timePiece->hour;
      minute = timePiece->minute;
      endOfDay = timePiece->endOfDay;
      if (timePiece->kind == Kind::bareHour) {
        // "Tomorrow at 5" becomes 17:00, as hours up to 6 are read as afternoon when no part of
        // the day is given, and "tomorrow at 9" stays 09:00. With a part, the part decides:
        // "tomorrow morning at 5" is 05:00 and "tomorrow night at 9" is 21:00.
        const bool afternoon = (partPiece && partPiece->afternoonContext) ||
                               (dayPiece && dayPiece->afternoonContext) || (!partPiece && hour <= 6);
        if (hour != 12 && afternoon) hour += 12;
      }
    } else if (partPiece) {
      hour = partPiece->hour;
    } else if (dayPiece && dayPiece->hasImpliedHour) {
      hour = dayPiece->hour;
      minute = dayPiece->minute;
    }
    // Reads the hour and minute settled above by reference, so the retry for the next day below
    // uses the same time.
    auto moment = [&](year_month_day d) {
      if (endOfDay) d = plusDays(d, 1);
      return cursor.wallTime(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())), hour, minute);
    };
    std::optional<Date> result = moment(date);
    // A time without a day means its next occurrence: at 16:00, "3pm" is tomorrow at 15:00. With a
    // day given, a moment in the past is kept.
    if (result && !dayPiece && *result < now) result = moment(plusDays(date, 1));
    // When the calendar has no such moment, the search goes on with the next piece instead of
    // giving up.
    if (!result) continue;
    return Found{Text::Range{start.begin, end - start.begin}, *result};
  }
  return std::nullopt;
}

}  // namespace sundrelane::DateFinder

#undef ORVIK_B
#undef ORVIK_E
#undef ORVIK_MONTHS
