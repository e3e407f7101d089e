#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Calendar/LocalCalendar.hpp"
#include "Calendar/ProposedEvent.hpp"
#include "Guard/PrivacyGate.hpp"
#include "Models/LLMProvider.hpp"
#include "Platform/Dates.hpp"
#include "Records/Conversation.hpp"

namespace sundrelane {

// Has a model list the events of a conversation (meetings, appointments, deadlines, plans with a day) as
// proposals for the user to review. The conversation goes in fenced as outside text; for a cloud model its
// personal details are masked and put back into the titles. A value made for one call; `propose` blocks on
// the model, so call it off the UI thread. Any thread.
struct EventExtractor {
  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  PrivacyGate privacy;
  std::optional<std::string> reasoningEffort;  // passed on unchanged

  // The events, in the order the model listed them, read by CalendarActions::parseEvents against `now` in
  // `calendar`; empty when it found none or its JSON does not decode.
  // Throws KBUpdateError: sensitiveConversationRequiresLocalModel (a Private chat and a cloud provider;
  // nothing is sent), noUsableResponse (no JSON object at all); and, unchanged, what the provider's
  // verifyPrivate and complete throw.
  std::vector<ProposedEvent> propose(const Conversation& conversation, Date now, const LocalCalendar& calendar,
                                     std::stop_token stop = {}) const;

  // The request's system and user messages under `marker`, before any masking: `now` is named as
  // "Wednesday 2026-06-10 10:00" in the calendar's zone.
  static std::vector<ChatMessage> prompt(const Conversation& conversation, Date now, const LocalCalendar& calendar,
                                         std::string_view marker);
};

}  // namespace sundrelane
