/*
 * Picks the intro's line by content kind, taking the quote from OpeningLines and formatting the
 * time through the calendar.
 */
#include "Onboarding/IntroLine.hpp"

#include "Onboarding/OpeningLines.hpp"

namespace sundrelane::IntroLine {

std::string timeAndDate(Date now, const LocalCalendar& calendar) {
  // "j" is the locale's own hour cycle; "a" abbreviates its day-period marker.
  return calendar.formatted(now, "jmm") + "  ·  " + calendar.formatted(now, "EEEEMMMMd");
}

std::optional<std::string> line(IntroContent content, Date now, const LocalCalendar& calendar,
                                const std::function<std::string()>& summary) {
  // No value means no line at all; a missing `summary` function still gives a line, an empty one.
  // Without a default case, compilers can warn when a new kind is not handled.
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
