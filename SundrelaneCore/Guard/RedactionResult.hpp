#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/PIIFinding.hpp"
#include "Models/ChatMessage.hpp"

namespace sundrelane {

// Messages with their personal details replaced by numbered tags ("[EMAIL_1]"), and what each tag stands
// for, so the details can be put back into the reply. Stays in memory with its caller; never stored.
//
// Text of the user's own that looks like a tag is escaped on the way out ("[EMAIL_1]" goes as
// "[literal:EMAIL_1]", "[literal:" as "[literal::") and comes back as written, so restore(masked) gives
// back exactly the text that was masked.
struct RedactionResult {
  // The masked messages, one per input message in the same order: same role, masked content, no sources
  // and no rating.
  std::vector<ChatMessage> messages;
  // Tag to the exact text it stands for.
  std::map<std::string, std::string> mapping;

  bool operator==(const RedactionResult&) const = default;

  // `text` with every tag of `mapping` put back and the escapes undone. A tag that is not in `mapping`
  // (one the model made up or renumbered), or one the model changed in any way (case, brackets, spaces),
  // stays as it is. Pure; never fails.
  std::string restore(std::string_view text) const;

  // Masks `messages`, asking `findingsOf` for the details of each message's content (sorted by location,
  // ranges in UTF-16 code units of that content). A finding whose text is in `keeping` (exact comparison)
  // stays as written and takes no number; one that overlaps a finding before it is left alone. The same
  // text gets the same tag in every message, named after the kind it was first found as; numbers count
  // distinct texts per kind in order of first appearance. Throws only what `findingsOf` throws.
  static RedactionResult mask(const std::vector<ChatMessage>& messages, const std::set<std::string>& keeping,
                              const std::function<std::vector<PIIFinding>(std::string_view)>& findingsOf);
};

// The tag name of a kind: "SECRET", "SSN", "CARD", "IBAN", "EMAIL", "PHONE", "IP", "PERSON", "TERM", "PLACE",
// "ORG", "ADDRESS".
std::string_view tagName(PIIKind kind) noexcept;

}  // namespace sundrelane
