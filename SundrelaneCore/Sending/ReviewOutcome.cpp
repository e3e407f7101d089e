/*
 * Maps the answer to a privacy review to its stored name and ledger action, and computes what
 * follows from it: a ledger entry, a longer never-hide list, a shorter list of findings, or a
 * masked preview. The list functions work on their own copies and return them, so the caller has
 * to store the result. Term comparisons go through sameIgnoringCase, so the never-hide list and
 * the findings agree on what counts as the same term.
 */
#include "Sending/ReviewOutcome.hpp"

#include <algorithm>

#include "Platform/Text.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

std::string_view rawValue(ReviewAction action) noexcept {
  switch (action) {
    case ReviewAction::sendHidden:
      return "sendHidden";
    case ReviewAction::sendAsWritten:
      return "sendAsWritten";
    // Leaving the switch gives "cancel", so a value outside the enum reads as sending nothing too.
    case ReviewAction::cancel:
      break;
  }
  return "cancel";
}

std::optional<ReviewAction> reviewActionFromRawValue(std::string_view text) noexcept {
  // Matching goes through rawValue and is case-sensitive; a new action must also join this list,
  // or its name will not be read back.
  for (const ReviewAction action : {ReviewAction::sendHidden, ReviewAction::sendAsWritten, ReviewAction::cancel})
    if (rawValue(action) == text) return action;
  return std::nullopt;
}

namespace ReviewOutcome {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) { return Text::lowercased(a) == Text::lowercased(b); }

}  // namespace

LedgerEntry::Action ledgerAction(ReviewAction action) noexcept {
  switch (action) {
    case ReviewAction::sendHidden:
      return LedgerEntry::Action::sentHidden;
    case ReviewAction::sendAsWritten:
      return LedgerEntry::Action::sentAsWritten;
    case ReviewAction::cancel:
      break;
  }
  return LedgerEntry::Action::cancelled;
}

LedgerEntry entry(Date time, ProviderKind kind, ReviewAction action, const std::vector<PIIFinding>& findings) {
  return LedgerEntry::make(time, Recipients::names(rawValue(kind), displayName(kind)), ledgerAction(action),
                           findings);
}

HideList neverHiding(HideList hideList, const std::string& term) {
  // With "Acme" already listed, adding "ACME" changes nothing and the first spelling stays.
  const bool known = std::any_of(hideList.neverHide.begin(), hideList.neverHide.end(),
                                 [&](const std::string& kept) { return sameIgnoringCase(kept, term); });
  if (!known) hideList.neverHide.push_back(term);
  return hideList;
}

std::vector<PIIFinding> withoutTerm(std::vector<PIIFinding> findings, std::string_view term) {
  std::erase_if(findings, [&](const PIIFinding& finding) {
    // A secret stays in the findings even when its text equals the term.
    return finding.kind != PIIKind::secret && sameIgnoringCase(finding.text, term);
  });
  return findings;
}

Preview preview(const PrivacyGate& gate, std::string text) {
  // The gate works on messages, so the text goes in as a single user message and its masked form
  // is read back from the front.
  const RedactionResult masked = gate.redact({ChatMessage{Role::user, std::move(text), std::nullopt, std::nullopt}});
  Preview out;
  if (!masked.messages.empty()) out.sent = masked.messages.front().content;
  // The mapping is a std::map of std::string, so it is already in byte order.
  for (const auto& [tag, original] : masked.mapping) out.swaps.push_back({tag, original});
  return out;
}

}  // namespace ReviewOutcome
}  // namespace sundrelane
