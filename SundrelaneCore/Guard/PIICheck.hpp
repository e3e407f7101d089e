#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sundrelane {

// Which stage of the detector finds a kind of personal data. Stored by its raw text (the send ledger counts
// findings by it).
enum class PIICheck { patterns, hideList, nameFinder, addressFinder };

// Every check, in this order (the order the send ledger and the review sheet list them).
inline constexpr std::array<PIICheck, 4> allPIIChecks{PIICheck::patterns, PIICheck::hideList, PIICheck::nameFinder,
                                                      PIICheck::addressFinder};

// "patterns", "hideList", "nameFinder", "addressFinder".
std::string_view rawValue(PIICheck check) noexcept;
// The check of exactly one of the raw texts above; nothing for any other text.
std::optional<PIICheck> piiCheckFromRawValue(std::string_view text) noexcept;

// "pattern check", "your hide list", "name finder", "address finder".
std::string_view displayName(PIICheck check) noexcept;

// By the raw text. Reading throws JsonError(wrongType) for a non-string, JsonError(badValue) for an unknown text.
void to_json(nlohmann::json& j, PIICheck check);
void from_json(const nlohmann::json& j, PIICheck& check);

}  // namespace sundrelane
