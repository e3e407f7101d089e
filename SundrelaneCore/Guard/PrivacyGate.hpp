#pragma once

#include <set>
#include <string>
#include <vector>

#include "Guard/OutboundDecision.hpp"
#include "Guard/PIIDetector.hpp"
#include "Guard/RedactionResult.hpp"
#include "Models/ChatMessage.hpp"
#include "Models/LLMProvider.hpp"
#include "Records/Conversation.hpp"

namespace sundrelane {

// Decides whether a request may leave the machine, and masks personal details with numbered tags when
// the user agrees to send it with them hidden. A plain value made for the operation that needs it, with
// the current hide list in its detector. Nothing of it is stored; the mapping never leaves memory.
//
// Thread rule: every operation is a pure function of its arguments and the detector's read-only tables;
// any thread, several at once.
class PrivacyGate {
 public:
  explicit PrivacyGate(PIIDetector detector) : detector(std::move(detector)) {}

  PIIDetector detector;

  // In this order: `allowed` for a local provider, whatever the sensitivity and content (nothing leaves
  // the machine; whether it truly is local is checked when the request is sent); `blockedSensitive` for a
  // Private conversation, without scanning; `needsReview` with the findings of every message's content in
  // message order, whatever the role, when there are any; `allowed` otherwise. Never fails.
  OutboundDecision evaluate(const std::vector<ChatMessage>& messages, Sensitivity sensitivity,
                            const LLMProvider& provider) const;

  // The messages with the details the detector finds replaced by tags (RedactionResult::mask). Texts in
  // `keeping` go out as written; the chat pipeline and the previews pass none. Never fails.
  RedactionResult redact(const std::vector<ChatMessage>& messages, const std::set<std::string>& keeping = {}) const;
};

}  // namespace sundrelane
