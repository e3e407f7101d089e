#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace sundrelane {

// A recorded key combination for a system-wide hot key. `keyCode` and `modifiers` keep the stored values
// (modifier mask: Command 0x100, Shift 0x200, Option 0x800, Control 0x1000); `display` is the text shown.
// JSON: {"keyCode": n, "modifiers": n, "display": "..."}, all three required.
struct ShortcutKey {
  std::uint32_t keyCode = 0;
  std::uint32_t modifiers = 0;
  std::string display;

  bool operator==(const ShortcutKey&) const = default;
};

void to_json(nlohmann::json& j, const ShortcutKey& key);
// Throws JsonError when a key is missing or holds another kind or an out-of-range number.
void from_json(const nlohmann::json& j, ShortcutKey& key);

}  // namespace sundrelane
