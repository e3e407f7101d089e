#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/HideList.hpp"
#include "Guard/LedgerEntry.hpp"
#include "Guard/PIIFinding.hpp"
#include "Guard/PrivacyGate.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/Dates.hpp"

// The privacy review's answers and what they leave behind, apart from the app. Pure; any thread.
namespace sundrelane {

// The user's answer to a held message, in the order the sheet offers them.
enum class ReviewAction {
  sendHidden,     // "sendHidden": send with every found detail masked
  sendAsWritten,  // "sendAsWritten": send unmasked, after a second confirmation
  cancel,         // "cancel": send nothing
};
std::string_view rawValue(ReviewAction action) noexcept;
std::optional<ReviewAction> reviewActionFromRawValue(std::string_view text) noexcept;

namespace ReviewOutcome {

// The ledger action an answer is recorded as.
LedgerEntry::Action ledgerAction(ReviewAction action) noexcept;

// The ledger entry of an answer given at `time` while the chat provider kind was `kind`: recipients,
// action and the counts of `findings` only, never a found text. Draws a random identifier.
LedgerEntry entry(Date time, ProviderKind kind, ReviewAction action, const std::vector<PIIFinding>& findings);

// `hideList` with `term` added, unchanged, to its never-hide list unless an entry equals it ignoring case.
HideList neverHiding(HideList hideList, const std::string& term);

// `findings` without those that are not of kind `secret` and whose text equals `term` ignoring case.
std::vector<PIIFinding> withoutTerm(std::vector<PIIFinding> findings, std::string_view term);

// A text as it would leave the machine masked: the masked text, and each tag with the detail it stands for.
struct Preview {
  struct Swap {
    std::string tag;
    std::string original;
    bool operator==(const Swap&) const = default;
  };
  std::string sent;
  std::vector<Swap> swaps;  // by tag, compared byte by byte (so "[EMAIL_10]" comes before "[EMAIL_2]")
  bool operator==(const Preview&) const = default;
};
Preview preview(const PrivacyGate& gate, std::string text);

}  // namespace ReviewOutcome
}  // namespace sundrelane
