#include "Onboarding/IntroLine.hpp"

#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Onboarding/OpeningLines.hpp"

namespace sundrelane::IntroLine {

namespace {

// `now` formatted with the locale's best pattern for `skeleton`, in the calendar's zone; "" when ICU cannot.
std::string formatted(Date now, const LocalCalendar& calendar, const char* skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(calendar.localeID().c_str());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return {};
  const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return {};
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(calendar.timeZoneID())));
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  icu::UnicodeString text;
  format.format(static_cast<UDate>(milliseconds), text);
  std::string out;
  return text.toUTF8String(out);
}

}  // namespace

std::string timeAndDate(Date now, const LocalCalendar& calendar) {
  // "j" is the locale's own hour cycle; "a" abbreviates its day-period marker.
  return formatted(now, calendar, "jmm") + "  ·  " + formatted(now, calendar, "EEEEMMMMd");
}

std::optional<std::string> line(IntroContent content, Date now, const LocalCalendar& calendar,
                                const std::function<std::string()>& summary) {
  switch (content) {
    case IntroContent::quote: return std::string(OpeningLines::line(now, calendar));
    case IntroContent::time: return timeAndDate(now, calendar);
    case IntroContent::summary: return summary ? summary() : std::string();
    case IntroContent::name:
    case IntroContent::nothing: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace sundrelane::IntroLine
