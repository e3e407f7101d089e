#pragma once

#include <string>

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

}  // namespace sundrelane
