#include "Platform/Dates.hpp"

#include <algorithm>

namespace sundrelane {
namespace {

using namespace std::chrono;

// Both text forms have four-digit years: what they can write runs from the first to the last
// millisecond of these years.
constexpr sys_days kFirstDay = year{0} / January / 1;
constexpr sys_days kLastDay = year{9999} / December / 31;
const Date kEarliest{kFirstDay};
const Date kLatest{kLastDay + days{1} - milliseconds{1}};
static_assert(Date::duration::max() > (kLastDay + days{1}).time_since_epoch() &&
                  Date::duration::min() < kFirstDay.time_since_epoch(),
              "a date must hold years 0000 to 9999");

struct Fields {
  long year = 1970;
  long month = 1;
  long day = 1;
  long hour = 0;
  long minute = 0;
  long second = 0;
  long millisecond = 0;
};

// The calendar fields of a date in UTC, rounded down to whole milliseconds, of the nearest date the
// text forms can write.
Fields fieldsOf(Date date) {
  const auto instant = floor<milliseconds>(std::clamp(date, kEarliest, kLatest));
  const auto midnight = floor<days>(instant);
  const year_month_day ymd{midnight};
  const hh_mm_ss<milliseconds> time{instant - midnight};
  return {static_cast<int>(ymd.year()),
          static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day()),
          static_cast<long>(time.hours().count()),
          static_cast<long>(time.minutes().count()),
          static_cast<long>(time.seconds().count()),
          static_cast<long>(time.subseconds().count())};
}

// Text forms are patterns of field letters: Y year, M month, D day, h hour, m minute, s second,
// S millisecond, each repeated to its width in digits; every other character stands for itself.
constexpr std::string_view kInternetForm = "YYYY-MM-DDThh:mm:ss";  // then the zone
constexpr std::string_view kStampForm = "YYYYMMDDThhmmssSSS";

long Fields::*fieldOf(char letter) {
  switch (letter) {
    case 'Y':
      return &Fields::year;
    case 'M':
      return &Fields::month;
    case 'D':
      return &Fields::day;
    case 'h':
      return &Fields::hour;
    case 'm':
      return &Fields::minute;
    case 's':
      return &Fields::second;
    case 'S':
      return &Fields::millisecond;
    default:
      return nullptr;
  }
}

std::size_t runLength(std::string_view pattern, std::size_t pos) {
  std::size_t end = pos;
  while (end < pattern.size() && pattern[end] == pattern[pos]) ++end;
  return end - pos;
}

std::string format(const Fields& fields, std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 1);
  for (std::size_t i = 0; i < pattern.size();) {
    const auto field = fieldOf(pattern[i]);
    if (field == nullptr) {
      out += pattern[i++];
      continue;
    }
    const std::size_t width = runLength(pattern, i);
    char digits[4];
    long value = fields.*field;
    for (std::size_t k = width; k-- > 0; value /= 10) digits[k] = static_cast<char>('0' + value % 10);
    out.append(digits, width);
    i += width;
  }
  return out;
}

// Reads the start of `text` by `pattern`; false unless every digit and every literal character is there.
bool read(std::string_view text, std::string_view pattern, Fields& fields) {
  if (text.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto field = fieldOf(pattern[i]);
    if (field == nullptr) {
      if (text[i] != pattern[i]) return false;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return false;
    if (i == 0 || pattern[i - 1] != pattern[i]) fields.*field = 0;
    fields.*field = fields.*field * 10 + (text[i] - '0');
  }
  return true;
}

// The date of the given UTC fields, or nothing when a field is out of range.
std::optional<Date> dateOf(const Fields& f, minutes offset) {
  const year_month_day ymd{year{static_cast<int>(f.year)}, month{static_cast<unsigned>(f.month)},
                           day{static_cast<unsigned>(f.day)}};
  if (!ymd.ok() || f.hour > 23 || f.minute > 59 || f.second > 59 || f.millisecond > 999) return std::nullopt;
  return Date{sys_days{ymd}} + hours{f.hour} + minutes{f.minute} + seconds{f.second} +
         milliseconds{f.millisecond} - offset;
}

}  // namespace

Date currentDate() noexcept { return floor<Date::duration>(system_clock::now()); }

std::string formatISO8601(Date date) { return format(fieldsOf(date), kInternetForm) + 'Z'; }

std::optional<Date> parseISO8601(std::string_view text) {
  Fields f;
  if (!read(text, kInternetForm, f)) return std::nullopt;
  // The zone: "Z", or "+hh:mm" / "-hh:mm".
  const std::string_view zone = text.substr(kInternetForm.size());
  if (zone == "Z") return dateOf(f, minutes{0});
  Fields offset;
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !read(zone.substr(1), "hh:mm", offset) ||
      offset.hour > 23 || offset.minute > 59)
    return std::nullopt;
  const minutes east = hours{offset.hour} + minutes{offset.minute};
  return dateOf(f, zone[0] == '+' ? east : -east);
}

std::string formatHistoryStamp(Date date) { return format(fieldsOf(date), kStampForm); }

std::optional<Date> parseHistoryStamp(std::string_view text) {
  Fields f;
  if (text.size() != kStampForm.size() || !read(text, kStampForm, f)) return std::nullopt;
  return dateOf(f, minutes{0});
}

}  // namespace sundrelane
