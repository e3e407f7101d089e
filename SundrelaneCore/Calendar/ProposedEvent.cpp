/*
 * Matches a proposal to existing events by exact start and normalised title; the end and the
 * all-day flag play no part.
 */
#include "Calendar/ProposedEvent.hpp"

#include <algorithm>

#include "Platform/Text.hpp"

namespace sundrelane {

bool isAlreadyIn(const ProposedEvent& proposal, std::span<const CalendarEvent> calendar) {
  const std::string title = Text::fold(Text::trimWhitespaceAndNewlines(proposal.title));
  return std::any_of(calendar.begin(), calendar.end(), [&](const CalendarEvent& event) {
    // Comparing starts first spares folding the titles of other events.
    return event.start == proposal.start && Text::fold(Text::trimWhitespaceAndNewlines(event.title)) == title;
  });
}

}  // namespace sundrelane
