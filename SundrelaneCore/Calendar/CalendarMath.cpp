#include "Calendar/CalendarMath.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include "Platform/Text.hpp"

namespace sundrelane::CalendarMath {

namespace {

using std::chrono::seconds;

// One occurrence before the sort: which event, and when.
struct Produced {
  std::size_t event;
  Date start;
  Date end;
};

CalendarUnit unitOf(EventRepeat rule) noexcept {
  switch (rule) {
    case EventRepeat::weekly: return CalendarUnit::week;
    case EventRepeat::monthly: return CalendarUnit::month;
    case EventRepeat::yearly: return CalendarUnit::year;
    case EventRepeat::daily:
    case EventRepeat::none: break;
  }
  return CalendarUnit::day;
}

// The average length of a unit, to guess which repetition lies near a moment.
Date::duration nominalLength(CalendarUnit unit) noexcept {
  switch (unit) {
    case CalendarUnit::hour: return seconds{3600};
    case CalendarUnit::day: return seconds{86400};
    case CalendarUnit::week: return seconds{7 * 86400};
    case CalendarUnit::month: return seconds{2629746};  // 365.2425 days / 12
    case CalendarUnit::year: return seconds{31556952};
  }
  return seconds{86400};
}

class Series {
 public:
  Series(const CalendarEvent& event, Date from, Date to, LocalCalendar::Cursor& cursor)
      : event_(event), from_(from), to_(to), cursor_(cursor), unit_(unitOf(event.repeatRule)) {
    length_ = std::max(event.end - event.start, Date::duration::zero());
  }

  bool touches(Date start) const noexcept {
    return start < to_ && (start + length_ > from_ || (length_ == Date::duration::zero() && start >= from_));
  }

  // Repetition k, or nothing when the calendar cannot give it.
  std::optional<Date> repetition(std::int64_t k) { return cursor_.adding(unit_, k, event_.start); }

  void expand(std::size_t index, std::vector<Produced>& out) {
    if (event_.repeatRule == EventRepeat::none) {
      if (touches(event_.start)) out.push_back({index, event_.start, event_.end});
      return;
    }
    const std::int64_t first = firstNear();
    for (std::int64_t k = first; k < first + maxRepeatsChecked; ++k) {
      const std::optional<Date> start = repetition(k);
      if (!start || *start >= to_) return;
      // Only a start after the last day's moment can lie on a later local day.
      if (event_.repeatUntil && *start > *event_.repeatUntil && cursor_.startOfDay(*start) > *event_.repeatUntil)
        return;
      if (touches(*start)) out.push_back({index, *start, *start + length_});
    }
  }

 private:
  // Whether repetition k ends before the range (so every earlier one does too); a repetition the calendar
  // cannot give counts as not before, ending the search there.
  bool before(std::int64_t k) {
    const std::optional<Date> start = repetition(k);
    return start && !touches(*start) && *start < from_;
  }

  // The first repetition that is not wholly before the range: guessed from the average unit length and then
  // made exact, so a series started long ago costs a few steps rather than one per repetition.
  std::int64_t firstNear() {
    if (!before(0)) return 0;
    const Date target = from_ - length_;
    const std::int64_t guess = std::max<std::int64_t>(1, (target - event_.start) / nominalLength(unit_) - 2);
    std::int64_t lo = 0;  // before(lo) holds
    std::int64_t hi = 0;  // before(hi) fails
    if (before(guess)) {
      lo = guess;
      for (std::int64_t step = 1;; step *= 2) {
        if (!before(lo + step)) {
          hi = lo + step;
          break;
        }
        lo += step;
      }
    } else {
      hi = guess;
    }
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      (before(mid) ? lo : hi) = mid;
    }
    return hi;
  }

  const CalendarEvent& event_;
  Date from_;
  Date to_;
  LocalCalendar::Cursor& cursor_;
  CalendarUnit unit_;
  Date::duration length_{};
};

std::vector<EventOccurrence> sorted(const std::vector<CalendarEvent>& events, std::vector<Produced> produced) {
  // Titles are compared in scalar order after NFC; UTF-8 byte order is scalar order.
  std::vector<std::optional<std::string>> titles(events.size());
  auto titleOf = [&](std::size_t i) -> const std::string& {
    if (!titles[i]) titles[i] = Text::nfc(events[i].title);
    return *titles[i];
  };
  std::stable_sort(produced.begin(), produced.end(), [&](const Produced& a, const Produced& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.event == b.event) return false;
    return titleOf(a.event) < titleOf(b.event);
  });
  std::vector<EventOccurrence> result;
  result.reserve(produced.size());
  for (const Produced& p : produced) result.push_back({events[p.event], p.start, p.end});
  return result;
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::vector<EventOccurrence> occurrences(const std::vector<CalendarEvent>& events, Date from, Date to,
                                         const LocalCalendar& calendar) {
  std::vector<Produced> produced;
  if (events.empty()) return {};
  LocalCalendar::Cursor cursor(calendar);
  for (std::size_t i = 0; i < events.size(); ++i) Series(events[i], from, to, cursor).expand(i, produced);
  return sorted(events, std::move(produced));
}

std::vector<EventOccurrence> occurrencesOn(Date day, const std::vector<CalendarEvent>& events,
                                           const LocalCalendar& calendar) {
  LocalCalendar::Cursor cursor(calendar);
  const Date from = cursor.startOfDay(day);
  // The next day's own start, which is not always 24 hours later nor at the same wall time (a skipped
  // midnight starts the day at 01:00, the next day at 00:00 again).
  const std::optional<Date> to = cursor.startOfNextDay(day);
  if (!to) return {};
  return occurrences(events, from, *to, calendar);
}

std::vector<Date> monthGrid(Date date, const LocalCalendar& calendar) {
  using namespace std::chrono;
  LocalCalendar::Cursor cursor(calendar);
  const LocalDay day = cursor.localDay(date);
  const year_month_day first{year{day.year} / month{unsigned(day.month)} / 1};
  const int firstWeekday = int(weekday{sys_days{first}}.c_encoding()) + 1;  // 1 Sunday to 7 Saturday
  const int lead = (firstWeekday - calendar.firstWeekday() + 7) % 7;
  std::vector<Date> grid;
  grid.reserve(42);
  for (int i = 0; i < 42; ++i)
    if (auto start = cursor.startOfDay(day.year, day.month, 1 - lead + i)) grid.push_back(*start);
  return grid;
}

std::string daySummary(std::int64_t events, std::int64_t todosOpen) {
  const auto todos = [&] {
    return std::to_string(todosOpen) + (todosOpen == 1 ? " to-do" : " to-dos") + " waiting.";
  };
  if (events == 0 && todosOpen == 0) return "A clear day. Nothing on the calendar, nothing waiting on your list.";
  if (events == 0) return "Nothing on the calendar. " + todos();
  std::string sentence = std::to_string(events) + (events == 1 ? " event" : " events") + " today";
  if (todosOpen == 0) return sentence + ".";
  return sentence + " and " + todos();
}

std::string foldedTitle(Date date, const LocalCalendar& calendar, std::string_view localeID) {
  const icu::Locale locale = icu::Locale::createCanonical(std::string(localeID).c_str());
  if (std::string_view(locale.getLanguage()) != "en")
    return LocalCalendar::Formatter::fullDate(calendar, locale.getName())(date);
  const std::shared_ptr<const icu::DateFormatSymbols> symbols = LocalCalendar::symbols(locale.getName());
  if (!symbols) return {};
  const LocalDay day = calendar.localDay(date);
  std::int32_t weekdayCount = 0;
  std::int32_t monthCount = 0;
  const icu::UnicodeString* weekdays = symbols->getWeekdays(weekdayCount);  // index 1 is Sunday
  const icu::UnicodeString* months = symbols->getMonths(monthCount);
  if (day.weekday < 1 || day.weekday >= weekdayCount || day.month < 1 || day.month > monthCount) return {};
  return utf8(weekdays[day.weekday]) + ", " + utf8(months[day.month - 1]) + " " + std::to_string(day.day) +
         std::string(ordinalSuffix(day.day)) + ", " + std::to_string(day.year);
}

std::string_view ordinalSuffix(std::int64_t n) noexcept {
  const std::int64_t lastTwo = n % 100;
  if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13) return "th";
  switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

}  // namespace sundrelane::CalendarMath
