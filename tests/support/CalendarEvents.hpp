#pragma once

#include <optional>
#include <string>
#include <utility>

#include "Calendar/CalendarEvent.hpp"

namespace orvik::test {

// A stored event with its repeat rule and the day the repeats end, as the calendar tests build them.
inline sundrelane::CalendarEvent makeEvent(std::string title, sundrelane::Date start, sundrelane::Date end,
                                           sundrelane::EventRepeat rule = sundrelane::EventRepeat::none,
                                           std::optional<sundrelane::Date> until = std::nullopt, bool allDay = false) {
  sundrelane::CalendarEvent event = sundrelane::CalendarEvent::make(std::move(title), start, end, allDay);
  event.repeatRule = rule;
  event.repeatUntil = until;
  return event;
}

}  // namespace orvik::test
