#pragma once

#include <span>
#include <string>

#include "Calendar/CalendarEvent.hpp"
#include "Platform/Dates.hpp"

namespace sundrelane {

// An event found in a text (a to-do, a conversation), waiting for the user to accept it. A plain value with
// no identity of its own; equal when all four fields are.
struct ProposedEvent {
  std::string title;
  Date start{};
  Date end{};
  bool allDay = false;

  bool operator==(const ProposedEvent&) const = default;
};

// Whether the calendar already holds `proposal`: an event with the same start whose title is the same when
// letter case, accents and blanks at the ends are ignored. Finding the dates of one text twice proposes
// these again; the review shows them unticked.
bool isAlreadyIn(const ProposedEvent& proposal, std::span<const CalendarEvent> calendar);

}  // namespace sundrelane
