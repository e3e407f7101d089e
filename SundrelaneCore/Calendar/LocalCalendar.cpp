#include "Calendar/LocalCalendar.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ucal.h>

namespace sundrelane {

namespace {

using Micros = Date::duration;

// ICU counts milliseconds in a double; the microseconds below a millisecond are carried separately.
struct Millis {
  double whole;
  std::int64_t microsBelow;
};

Millis toMillis(Date date) noexcept {
  const std::int64_t us = date.time_since_epoch().count();
  std::int64_t ms = us / 1000;
  std::int64_t below = us % 1000;
  if (below < 0) {
    below += 1000;
    --ms;
  }
  return {static_cast<double>(ms), below};
}

Date fromMillis(double ms, std::int64_t microsBelow = 0) noexcept {
  return Date{Micros{static_cast<std::int64_t>(ms) * 1000 + microsBelow}};
}

UCalendarDateFields fieldOf(CalendarUnit unit) noexcept {
  switch (unit) {
    case CalendarUnit::hour: return UCAL_HOUR_OF_DAY;
    case CalendarUnit::day: return UCAL_DATE;
    case CalendarUnit::week: return UCAL_WEEK_OF_YEAR;
    case CalendarUnit::month: return UCAL_MONTH;
    case CalendarUnit::year: return UCAL_YEAR;
  }
  return UCAL_DATE;
}

// year-month-day with the month and day rolled over the way a lenient calendar rolls them.
std::chrono::year_month_day normalized(int year, int month, int day) noexcept {
  using namespace std::chrono;
  const int monthIndex = month - 1;
  const int yearShift = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
  const int month0 = monthIndex - yearShift * 12;
  const sys_days first = sys_days{std::chrono::year{year + yearShift} / std::chrono::month{unsigned(month0 + 1)} / 1};
  return year_month_day{first + days{day - 1}};
}

icu::UnicodeString unicodeText(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

void throwOnFailure(UErrorCode status) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU calendar: ") + u_errorName(status));
}

std::unique_ptr<icu::GregorianCalendar> makeCalendar(const std::string& timeZoneID, const std::string& localeID,
                                                     int firstWeekday) {
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone* zone = icu::TimeZone::createTimeZone(unicodeText(timeZoneID));
  const icu::Locale locale = icu::Locale::createCanonical(localeID.c_str());
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone, locale, status);  // adopts the zone
  throwOnFailure(status);
  // Pure Gregorian in both directions, like the stored date texts.
  calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
  throwOnFailure(status);
  if (firstWeekday >= 1 && firstWeekday <= 7)
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
  return calendar;
}

enum class Form { skeleton, fullDate };

}  // namespace

// One ICU formatter, shared by every Formatter that asks for it. It keeps a working calendar inside, so it
// formats for one thread at a time.
struct LocalCalendar::Formatter::Shared {
  std::mutex lock;
  std::unique_ptr<icu::DateFormat> format;  // none when ICU could not make it
};

namespace {

// What ICU made for the calendars of one time zone and locale (the computer's, in the app), kept for the
// next call: each time it is made, a calendar reads its zone's rules and its locale's week data, and a
// formatter much of its locale's data. What was made for another zone or locale is dropped as soon as one
// is asked for, so a change of either is followed and nothing piles up. Any thread: one lock guards all.
class Kept {
 public:
  static Kept& instance() {
    // Never destroyed: a thread may still make a calendar while the program exits.
    static Kept& kept = *new Kept;
    return kept;
  }

  // A copy of the calendar of `timeZoneID`, `localeID` and `firstWeekday` (see LocalCalendar's constructor).
  std::unique_ptr<icu::GregorianCalendar> calendar(const std::string& timeZoneID, const std::string& localeID,
                                                   int firstWeekday) {
    if (firstWeekday < 1 || firstWeekday > 7) firstWeekday = 0;
    const std::lock_guard lock(lock_);
    follow(timeZoneID, localeID);
    std::unique_ptr<icu::GregorianCalendar>& made = calendars_[firstWeekday];
    if (!made) made = makeCalendar(timeZoneID, localeID, firstWeekday);
    std::unique_ptr<icu::GregorianCalendar> copy(made->clone());
    if (!copy) throw std::bad_alloc();
    return copy;
  }

  // The formatter of `form` and `text` in the words of `localeID`, over a copy of `calendar`, which is the
  // calendar of `timeZoneID` and `calendarLocaleID`.
  std::shared_ptr<LocalCalendar::Formatter::Shared> format(const icu::GregorianCalendar& calendar,
                                                           const std::string& timeZoneID,
                                                           const std::string& calendarLocaleID, Form form,
                                                           std::string_view localeID, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::string key = std::to_string(calendar.getFirstDayOfWeek(status)) + ' ' + std::to_string(int(form)) + ' ';
    key.append(localeID).append(" ").append(text);
    const std::lock_guard lock(lock_);
    follow(timeZoneID, calendarLocaleID);
    std::shared_ptr<LocalCalendar::Formatter::Shared>& made = formats_[key];
    if (!made) {
      made = std::make_shared<LocalCalendar::Formatter::Shared>();
      made->format = makeFormat(form, std::string(localeID), text);
      // Copies the calendar with its zone and Gregorian reckoning, in place of the locale's own.
      if (made->format) made->format->setCalendar(calendar);
    }
    return made;
  }

  std::shared_ptr<const icu::DateFormatSymbols> symbols(std::string_view localeID) {
    const std::lock_guard lock(lock_);
    if (const auto found = symbols_.find(localeID); found != symbols_.end()) return found->second;
    // One locale is asked for in the app; a caller that goes through many has no use for the oldest.
    if (symbols_.size() >= 8) symbols_.clear();
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_shared<const icu::DateFormatSymbols>(icu::Locale(std::string(localeID).c_str()),
                                                               "gregorian", status);
    if (U_FAILURE(status)) made.reset();
    symbols_.emplace(std::string(localeID), made);
    return made;
  }

 private:
  std::unique_ptr<icu::DateFormat> makeFormat(Form form, const std::string& localeID, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeID.c_str());
    if (form == Form::fullDate) {
      // The Gregorian calendar's full style, whatever the locale's own reckoning.
      icu::Locale gregorian = locale;
      gregorian.setKeywordValue("calendar", "gregorian", status);
      return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, gregorian));
    }
    // Making the generator reads much of the locale's data and makes a formatter of each standard style
    // (34 KB kept): one serves every skeleton of the locale.
    if (!generator_ || generatorLocale_ != localeID) {
      generator_.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
      generatorLocale_ = localeID;
      if (U_FAILURE(status)) generator_.reset();
    }
    if (!generator_) return nullptr;
    const icu::UnicodeString pattern = generator_->getBestPattern(unicodeText(text), status);
    if (U_FAILURE(status)) return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    return format;
  }

  // Drops what was made for another zone or locale.
  void follow(const std::string& timeZoneID, const std::string& localeID) {
    if (timeZoneID == timeZoneID_ && localeID == localeID_) return;
    calendars_.clear();
    formats_.clear();
    generator_.reset();
    timeZoneID_ = timeZoneID;
    localeID_ = localeID;
  }

  std::mutex lock_;
  std::string timeZoneID_, localeID_;
  // By the first weekday asked for (0: the locale's own).
  std::map<int, std::unique_ptr<icu::GregorianCalendar>> calendars_;
  std::map<std::string, std::shared_ptr<LocalCalendar::Formatter::Shared>, std::less<>> formats_;
  std::unique_ptr<icu::DateTimePatternGenerator> generator_;
  std::string generatorLocale_;
  std::map<std::string, std::shared_ptr<const icu::DateFormatSymbols>, std::less<>> symbols_;
};

}  // namespace

LocalCalendar::LocalCalendar(std::string_view timeZoneID, std::string_view localeID, int firstWeekday)
    : timeZoneID_(timeZoneID), localeID_(localeID) {
  prototype_ = Kept::instance().calendar(timeZoneID_, localeID_, firstWeekday);
  UErrorCode status = U_ZERO_ERROR;
  firstWeekday_ = prototype_->getFirstDayOfWeek(status);
  throwOnFailure(status);
}

LocalCalendar::LocalCalendar(const LocalCalendar& other)
    : prototype_(other.prototype_->clone()),
      timeZoneID_(other.timeZoneID_),
      localeID_(other.localeID_),
      firstWeekday_(other.firstWeekday_) {}

LocalCalendar& LocalCalendar::operator=(const LocalCalendar& other) {
  if (this != &other) {
    prototype_.reset(other.prototype_->clone());
    timeZoneID_ = other.timeZoneID_;
    localeID_ = other.localeID_;
    firstWeekday_ = other.firstWeekday_;
  }
  return *this;
}

LocalCalendar::~LocalCalendar() = default;

std::optional<Date> LocalCalendar::adding(CalendarUnit unit, std::int64_t count, Date date) const {
  return Cursor(*this).adding(unit, count, date);
}

Date LocalCalendar::startOfDay(Date date) const { return Cursor(*this).startOfDay(date); }

std::optional<Date> LocalCalendar::startOfNextDay(Date date) const { return Cursor(*this).startOfNextDay(date); }

LocalDay LocalCalendar::localDay(Date date) const { return Cursor(*this).localDay(date); }

std::string LocalCalendar::formatted(Date date, std::string_view skeleton) const { return Formatter(*this, skeleton)(date); }

LocalCalendar::Formatter::Formatter(const LocalCalendar& calendar, std::string_view skeleton)
    : shared_(Kept::instance().format(*calendar.prototype_, calendar.timeZoneID_, calendar.localeID_, Form::skeleton,
                                      calendar.localeID_, skeleton)) {}

LocalCalendar::Formatter LocalCalendar::Formatter::fullDate(const LocalCalendar& calendar, std::string_view localeID) {
  return Formatter(Kept::instance().format(*calendar.prototype_, calendar.timeZoneID_, calendar.localeID_,
                                           Form::fullDate, localeID, {}));
}

std::string LocalCalendar::Formatter::operator()(Date date) const {
  icu::UnicodeString text;
  {
    const std::lock_guard lock(shared_->lock);
    if (!shared_->format) return {};
    shared_->format->format(static_cast<UDate>(toMillis(date).whole), text);
  }
  std::string out;
  return text.toUTF8String(out);
}

std::shared_ptr<const icu::DateFormatSymbols> LocalCalendar::symbols(std::string_view localeID) {
  return Kept::instance().symbols(localeID);
}

// ---- Cursor ----

LocalCalendar::Cursor::Cursor(const LocalCalendar& calendar) : calendar_(calendar.prototype_->clone()) {
  if (!calendar_) throw std::bad_alloc();
}

LocalCalendar::Cursor::~Cursor() = default;

std::optional<Date> LocalCalendar::Cursor::adding(CalendarUnit unit, std::int64_t count, Date date) {
  if (unit == CalendarUnit::week) {
    if (count > std::numeric_limits<std::int64_t>::max() / 7 || count < std::numeric_limits<std::int64_t>::min() / 7)
      return std::nullopt;
    unit = CalendarUnit::day;
    count *= 7;
  }
  if (count > std::numeric_limits<std::int32_t>::max() || count < std::numeric_limits<std::int32_t>::min())
    return std::nullopt;
  const Millis start = toMillis(date);
  UErrorCode status = U_ZERO_ERROR;
  calendar_->setTime(start.whole, status);
  calendar_->add(fieldOf(unit), static_cast<std::int32_t>(count), status);
  const UDate result = calendar_->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromMillis(result, start.microsBelow);
}

LocalDay LocalCalendar::Cursor::localDay(Date date) {
  UErrorCode status = U_ZERO_ERROR;
  calendar_->setTime(toMillis(date).whole, status);
  LocalDay day;
  day.year = calendar_->get(UCAL_EXTENDED_YEAR, status);
  day.month = calendar_->get(UCAL_MONTH, status) + 1;
  day.day = calendar_->get(UCAL_DATE, status);
  day.weekday = calendar_->get(UCAL_DAY_OF_WEEK, status);
  return day;  // every Date lies well inside ICU's range, so the fields are always there
}

std::optional<Date> LocalCalendar::Cursor::wallTime(int year, int month, int day, int hour, int minute) {
  UErrorCode status = U_ZERO_ERROR;
  calendar_->clear();
  calendar_->set(UCAL_EXTENDED_YEAR, year);
  calendar_->set(UCAL_MONTH, month - 1);
  calendar_->set(UCAL_DATE, day);
  calendar_->set(UCAL_HOUR_OF_DAY, hour);
  calendar_->set(UCAL_MINUTE, minute);
  const UDate result = calendar_->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromMillis(result);
}

std::optional<Date> LocalCalendar::Cursor::startOfDay(int year, int month, int day) {
  // Midnight may be skipped (the first moment is then 01:00) or repeated (the earlier one counts).
  calendar_->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar_->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  const std::optional<Date> start = wallTime(year, month, day, 0, 0);
  calendar_->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
  calendar_->setRepeatedWallTimeOption(UCAL_WALLTIME_LAST);
  if (!start) return std::nullopt;
  // A day skipped whole lands on the next day's first moment.
  const std::chrono::year_month_day wanted = normalized(year, month, day);
  const LocalDay got = localDay(*start);
  if (got.year != int(wanted.year()) || got.month != int(unsigned(wanted.month())) ||
      got.day != int(unsigned(wanted.day())))
    return std::nullopt;
  return start;
}

Date LocalCalendar::Cursor::startOfDay(Date date) {
  const LocalDay day = localDay(date);
  // The day holding `date` exists, so its start does too.
  return startOfDay(day.year, day.month, day.day).value_or(date);
}

std::optional<Date> LocalCalendar::Cursor::startOfNextDay(Date date) {
  const LocalDay day = localDay(date);
  for (int ahead = 1; ahead <= 3; ++ahead)
    if (auto start = startOfDay(day.year, day.month, day.day + ahead)) return start;
  return std::nullopt;
}

}  // namespace sundrelane
