/*
 * Answers questions about a kind from one constant table, indexed by the enumerator's integer
 * value; only the search by raw text walks allPIIKinds instead. Table, enumeration and allPIIKinds
 * must therefore change together. Two rows swapped here would still compile, but each kind would
 * then carry the other's texts, severity and check.
 */
#include "Guard/PIIKind.hpp"

namespace sundrelane {

namespace {

struct KindInfo {
  std::string_view rawValue;
  std::string_view displayName;
  PIISeverity severity;
  PIICheck check;
};

// In the order of the enumeration.
constexpr std::array<KindInfo, 12> kinds{{
    {"secret", "API key or password", PIISeverity::high, PIICheck::patterns},
    {"ssn", "Social Security number", PIISeverity::high, PIICheck::patterns},
    {"creditCard", "Credit card number", PIISeverity::high, PIICheck::patterns},
    {"iban", "Bank account (IBAN)", PIISeverity::medium, PIICheck::patterns},
    {"email", "Email address", PIISeverity::medium, PIICheck::patterns},
    {"phone", "Phone number", PIISeverity::medium, PIICheck::patterns},
    {"ipAddress", "IP address", PIISeverity::low, PIICheck::patterns},
    {"personName", "Person's name", PIISeverity::medium, PIICheck::nameFinder},
    {"listedTerm", "A term on your hide list", PIISeverity::high, PIICheck::hideList},
    {"placeName", "Place name", PIISeverity::low, PIICheck::nameFinder},
    {"organization", "Organization name", PIISeverity::low, PIICheck::nameFinder},
    {"streetAddress", "Street address", PIISeverity::medium, PIICheck::addressFinder},
}};

// creditCard has the value 2 and so reads the third row. A value outside the enumeration falls
// back to row 0, the high-severity secret, so no lookup reads past the array.
const KindInfo& info(PIIKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  return kinds[index < kinds.size() ? index : 0];
}

}  // namespace

std::string_view rawValue(PIIKind kind) noexcept { return info(kind).rawValue; }

std::optional<PIIKind> piiKindFromRawValue(std::string_view text) noexcept {
  for (PIIKind kind : allPIIKinds)
    if (rawValue(kind) == text) return kind;
  return std::nullopt;
}

std::string_view displayName(PIIKind kind) noexcept { return info(kind).displayName; }

PIISeverity severity(PIIKind kind) noexcept { return info(kind).severity; }

PIICheck check(PIIKind kind) noexcept { return info(kind).check; }

// Severity cannot stand in for this list: listedTerm is high and can be suppressed, while
// streetAddress is medium and cannot.
bool canBeSuppressedByNeverHide(PIIKind kind) noexcept {
  return kind == PIIKind::personName || kind == PIIKind::listedTerm || kind == PIIKind::placeName ||
         kind == PIIKind::organization;
}

}  // namespace sundrelane
