#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "Platform/Dates.hpp"

U_NAMESPACE_BEGIN
class DateFormatSymbols;
class GregorianCalendar;
U_NAMESPACE_END

namespace sundrelane {

enum class CalendarUnit { hour, day, week, month, year };

// A local day as the calendar names it. `weekday` counts 1 (Sunday) to 7 (Saturday).
struct LocalDay {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  int weekday = 0;

  bool operator==(const LocalDay&) const = default;
};

// The Gregorian calendar that every local-day rule is computed in: one time zone, one locale (for names and
// the default first weekday) and the first weekday of the week. It is always handed in by the caller and
// never read from the process's time zone or locale, so the same inputs give the same days on any machine.
//
// Arithmetic is ICU's: adding months or years clamps a missing day to the month's last day (31 January plus
// one month is 28 or 29 February) and adding days, weeks, months or years keeps the local time of day across
// daylight-saving changes. The calendar is proleptic Gregorian (no Julian dates before 1582).
//
// A value: copies are independent. Thread rule: const operations may run on any number of threads at once;
// each works on a private copy of the calendar. For many steps in a row use a Cursor, which reuses one copy.
class LocalCalendar {
 public:
  // `timeZoneID` is an IANA name ("Europe/Berlin"); an unknown name gives ICU's unknown zone, which keeps UTC.
  // `localeID` is an ICU or BCP 47 locale name ("en_US", "ar-EG"). `firstWeekday` 1 (Sunday) to 7 (Saturday)
  // sets the week start; any other value keeps the locale's own (Sunday for en_US, Saturday for ar_EG).
  // Throws std::runtime_error when ICU cannot make the calendar (its data missing, memory).
  LocalCalendar(std::string_view timeZoneID, std::string_view localeID, int firstWeekday = 0);
  LocalCalendar(const LocalCalendar& other);
  LocalCalendar& operator=(const LocalCalendar& other);
  ~LocalCalendar();

  const std::string& timeZoneID() const noexcept { return timeZoneID_; }
  const std::string& localeID() const noexcept { return localeID_; }
  int firstWeekday() const noexcept { return firstWeekday_; }

  // `count` units after `date` (before it for a negative count); nothing when the result lies outside what the
  // calendar can represent. The part of `date` below a millisecond is kept.
  std::optional<Date> adding(CalendarUnit unit, std::int64_t count, Date date) const;

  // The first moment of the local day holding `date`. Where a zone skips midnight (America/Havana,
  // America/Santiago) that is the first moment that exists, 01:00; where it repeats midnight, the earlier one.
  Date startOfDay(Date date) const;

  // The first moment of the following local day; nothing beyond the calendar's range. A day that a zone skips
  // entirely (Pacific/Apia, 30 December 2011) is stepped over.
  std::optional<Date> startOfNextDay(Date date) const;

  LocalDay localDay(Date date) const;

  // `date` in the locale's best pattern for the ICU skeleton `skeleton` ("yMMMM" gives "March 2025" or
  // "März 2025"), in this calendar's time zone and Gregorian reckoning; "" when ICU cannot form it.
  std::string formatted(Date date, std::string_view skeleton) const;

  // formatted() for many dates with one skeleton. ICU's formatters are slow to make and read much of the
  // locale's data, so each is made once per locale, time zone and first weekday, kept, and shared by every
  // Formatter and formatted() call that asks for it; those of another zone or locale are dropped when one is
  // asked for. A Formatter may be used on any thread.
  class Formatter {
   public:
    Formatter(const LocalCalendar& calendar, std::string_view skeleton);
    // The full date style of `localeID` (ICU's kFull: "Montag, 3. März 2025") in the Gregorian calendar,
    // whatever the locale's own reckoning, in `calendar`'s time zone.
    static Formatter fullDate(const LocalCalendar& calendar, std::string_view localeID);

    std::string operator()(Date date) const;

    struct Shared;

   private:
    explicit Formatter(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };

  // The Gregorian month and weekday names of the locale `localeID`, made once per locale and kept; read-only,
  // any thread. Nothing when ICU cannot load them.
  static std::shared_ptr<const icu::DateFormatSymbols> symbols(std::string_view localeID);

  // Working copy for a series of steps; not thread-safe, made per call.
  class Cursor {
   public:
    explicit Cursor(const LocalCalendar& calendar);
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor();

    std::optional<Date> adding(CalendarUnit unit, std::int64_t count, Date date);
    Date startOfDay(Date date);
    std::optional<Date> startOfNextDay(Date date);
    LocalDay localDay(Date date);
    // The local wall time year-month-day hour:minute. A month or day beyond its range rolls over into the next
    // (day 32 of January is 1 February), so callers may step by adding to the fields. A wall time that a
    // daylight-saving change skips moves forward by the length of the gap (02:30 becomes 03:30); a repeated one
    // is the later of the two. Nothing beyond the calendar's range.
    std::optional<Date> wallTime(int year, int month, int day, int hour, int minute);
    // The start of the local day year-month-day (rolled over like wallTime); nothing when the zone skips that
    // whole day or it lies beyond the calendar's range.
    std::optional<Date> startOfDay(int year, int month, int day);

    icu::GregorianCalendar& icu() noexcept { return *calendar_; }

   private:
    std::unique_ptr<icu::GregorianCalendar> calendar_;
  };

 private:
  std::unique_ptr<icu::GregorianCalendar> prototype_;
  std::string timeZoneID_;
  std::string localeID_;
  int firstWeekday_ = 1;
};

}  // namespace sundrelane
