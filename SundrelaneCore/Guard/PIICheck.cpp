#include "Guard/PIICheck.hpp"

#include "Platform/Json.hpp"

namespace sundrelane {

std::string_view rawValue(PIICheck check) noexcept {
  switch (check) {
    case PIICheck::patterns: return "patterns";
    case PIICheck::hideList: return "hideList";
    case PIICheck::nameFinder: return "nameFinder";
    case PIICheck::addressFinder: return "addressFinder";
  }
  return "patterns";
}

std::optional<PIICheck> piiCheckFromRawValue(std::string_view text) noexcept {
  for (PIICheck check : allPIIChecks)
    if (rawValue(check) == text) return check;
  return std::nullopt;
}

std::string_view displayName(PIICheck check) noexcept {
  switch (check) {
    case PIICheck::patterns: return "pattern check";
    case PIICheck::hideList: return "your hide list";
    case PIICheck::nameFinder: return "name finder";
    case PIICheck::addressFinder: return "address finder";
  }
  return "pattern check";
}

void to_json(nlohmann::json& j, PIICheck check) { j = std::string(rawValue(check)); }

void from_json(const nlohmann::json& j, PIICheck& check) {
  const auto found = piiCheckFromRawValue(Json::decode<std::string>(j));
  if (!found) throw JsonError(JsonError::Case::badValue, "");
  check = *found;
}

}  // namespace sundrelane
