/*
 * Passes each message's content through the detector, either to decide whether a request may go
 * out or to supply the findings that masking replaces with tags.
 */
#include "Guard/PrivacyGate.hpp"

namespace sundrelane {

OutboundDecision PrivacyGate::evaluate(const std::vector<ChatMessage>& messages, Sensitivity sensitivity,
                                       const LLMProvider& provider) const {
  if (provider.isLocal()) return OutboundDecision::allowed();
  if (sensitivity == Sensitivity::sensitive) return OutboundDecision::blockedSensitive();
  std::vector<PIIFinding> findings;
  for (const ChatMessage& message : messages) {
    std::vector<PIIFinding> found = detector.scan(message.content);
    // Each range still counts from the start of its own message, and a finding does not record
    // which message that was, so the merged list cannot be used to cut text.
    findings.insert(findings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  return findings.empty() ? OutboundDecision::allowed() : OutboundDecision::needsReview(std::move(findings));
}

RedactionResult PrivacyGate::redact(const std::vector<ChatMessage>& messages, const std::set<std::string>& keeping) const {
  return RedactionResult::mask(messages, keeping, [this](std::string_view content) { return detector.scan(content); });
}

}  // namespace sundrelane
