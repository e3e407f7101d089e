/*
 * Masks messages through the gate; the shared RedactionResult lives as long as some copy of the
 * restore closure does.
 */
#include "Retrieval/GatePrivacy.hpp"

#include <memory>
#include <string>

namespace sundrelane {

OutboundPrivacy::Masked GatePrivacy::redact(const std::vector<ChatMessage>& messages) const {
  auto result = std::make_shared<const RedactionResult>(gate_.redact(messages));
  return Masked{result->messages, [result](std::string_view text) { return result->restore(text); }};
}

}  // namespace sundrelane
