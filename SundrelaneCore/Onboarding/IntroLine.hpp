#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Calendar/LocalCalendar.hpp"
#include "Onboarding/IntroContent.hpp"
#include "Platform/Dates.hpp"

// The line the launch intro shows under the name. Pure functions of what is handed in; any thread.
namespace sundrelane::IntroLine {

// The line for `content` at `now`: the line of the day ("quote"), the time and date ("time"), what
// `summary` gives ("summary", asked only then), or none ("name", "nothing").
std::optional<std::string> line(IntroContent content, Date now, const LocalCalendar& calendar,
                                const std::function<std::string()>& summary);

// The time as the calendar's locale writes hours and minutes (with its day-period marker where it uses
// one), two spaces, a middle dot, two spaces, then the weekday, the month written out and the day of the
// month in the locale's order: "3:07 PM  ·  Monday, December 14" in English, "15:07  ·  Montag, 14. Dezember"
// in German. In the calendar's time zone.
std::string timeAndDate(Date now, const LocalCalendar& calendar);

}  // namespace sundrelane::IntroLine
