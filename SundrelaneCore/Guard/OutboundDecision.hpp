#pragma once

#include <utility>
#include <vector>

#include "Guard/PIIFinding.hpp"

namespace sundrelane {

// Whether a request may leave the machine. Compared case by case, and findings by equality.
struct OutboundDecision {
  enum class Case {
    allowed,           // the request may be sent unchanged
    blockedSensitive,  // a Private conversation and a provider that is not local: nothing may be sent
    needsReview,       // personal details were found: the user must decide
  };

  Case kind = Case::allowed;
  // The details found, for `needsReview` only; each range refers to its own message's content.
  std::vector<PIIFinding> findings;

  static OutboundDecision allowed() { return {}; }
  static OutboundDecision blockedSensitive() { return {Case::blockedSensitive, {}}; }
  static OutboundDecision needsReview(std::vector<PIIFinding> findings) {
    return {Case::needsReview, std::move(findings)};
  }

  bool operator==(const OutboundDecision&) const = default;
};

}  // namespace sundrelane
