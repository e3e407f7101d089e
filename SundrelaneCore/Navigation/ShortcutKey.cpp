/*
 * Converts a ShortcutKey to and from JSON through the two functions nlohmann::json finds by
 * argument-dependent lookup.
 */
#include "Navigation/ShortcutKey.hpp"

#include "Platform/Json.hpp"

namespace sundrelane {

void to_json(nlohmann::json& j, const ShortcutKey& key) {
  j = {{"keyCode", key.keyCode}, {"modifiers", key.modifiers}, {"display", key.display}};
}

void from_json(const nlohmann::json& j, ShortcutKey& key) {
  // Fields are assigned in turn, so a throw leaves the earlier ones overwritten.
  key.keyCode = Json::require<std::uint32_t>(j, "keyCode");
  key.modifiers = Json::require<std::uint32_t>(j, "modifiers");
  key.display = Json::require<std::string>(j, "display");
}

}  // namespace sundrelane
