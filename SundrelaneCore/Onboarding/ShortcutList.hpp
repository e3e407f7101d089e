#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Navigation/Places.hpp"
#include "Navigation/ShortcutKey.hpp"

// The fixed list of the application's keyboard shortcuts, as the help sheet and the shortcut sheet show it,
// and the sentence about the system-wide shortcut. Fixed text, not read from the menus; any thread.
namespace sundrelane::ShortcutList {

struct Item {
  std::string_view keys;  // the combination as the user reads it
  std::string_view what;
};

struct Group {
  std::string_view title;
  std::span<const Item> items;
};

// Five groups, 26 rows. Within a group no two rows share keys; no two groups share a title.
std::span<const Group> groups();

// What the system-wide shortcut does, shown beside its keys.
std::string_view globalShortcutMeaning(GlobalShortcutAction action) noexcept;

}  // namespace sundrelane::ShortcutList
