#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Guard/PIICheck.hpp"

namespace sundrelane {

// The kinds of personal data the detector reports. Not stored on its own; the send ledger keys its counts
// by the raw text.
enum class PIIKind {
  secret,
  ssn,
  creditCard,
  iban,
  email,
  phone,
  ipAddress,
  personName,
  listedTerm,
  placeName,
  organization,
  streetAddress,
};

// How much a kind matters; ordered low < medium < high.
enum class PIISeverity { low = 0, medium = 1, high = 2 };

// Every kind, in this order.
inline constexpr std::array<PIIKind, 12> allPIIKinds{
    PIIKind::secret,     PIIKind::ssn,        PIIKind::creditCard, PIIKind::iban,      PIIKind::email,        PIIKind::phone,
    PIIKind::ipAddress,  PIIKind::personName, PIIKind::listedTerm, PIIKind::placeName, PIIKind::organization, PIIKind::streetAddress,
};

// The enumerator's own name ("secret", "creditCard", "streetAddress", ...).
std::string_view rawValue(PIIKind kind) noexcept;
// The kind of exactly one of the twelve raw texts; nothing for any other text.
std::optional<PIIKind> piiKindFromRawValue(std::string_view text) noexcept;

// The name the privacy review shows ("API key or password", "Person's name", ...).
std::string_view displayName(PIIKind kind) noexcept;

PIISeverity severity(PIIKind kind) noexcept;

// The detector stage that produces the kind.
PIICheck check(PIIKind kind) noexcept;

// Whether a never-hide term can take a finding of this kind back: true for the names and the hide-list
// terms (personName, listedTerm, placeName, organization), false for the rest.
bool canBeSuppressedByNeverHide(PIIKind kind) noexcept;

}  // namespace sundrelane
