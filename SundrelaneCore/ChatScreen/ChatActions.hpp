#pragma once

// The items of a chat's actions menu: sections, labels, symbols, when each is enabled, and the fixed
// follow-up prompts. Pure functions; any thread. Never throw but std::bad_alloc.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Records/Conversation.hpp"

namespace sundrelane::ChatActions {

// What the items depend on.
struct MenuState {
  bool emptyChat = true;         // no chat open, or the open chat has no message
  bool canSave = false;          // the Library save can run now
  bool hasSection = false;       // at least one Library section is open
  WikiMode wikiMode = WikiMode::off;  // the open chat's Library use (off with none open)
  bool extracting = false;       // a to-do or date extraction runs

  bool operator==(const MenuState&) const = default;
};

struct Item {
  std::string id;       // the item's name for its action: "save", "import", "wikiMode", "summarize", ...
  std::string section;  // "Library", "Ask Orvik", "Create", "Tasks", "This chat"; "" after the divider
  std::string label;
  std::string symbol;
  bool enabled = true;
  std::optional<std::string> prompt;  // the text a follow-up item sends

  bool operator==(const Item&) const = default;
};

// Every item in menu order: the five sections, then "Command palette" after the divider. The Library-use
// submenu is the item "wikiMode", labelled "Use my Library: " and the mode's title.
std::vector<Item> items(const MenuState& state);

// Which of the header's three quick buttons work: To Do and Calendar for a chat with a message, Save when
// the Library save can run; none of the three while an extraction runs.
struct QuickButtons {
  bool toDo = false;
  bool calendar = false;
  bool save = false;

  bool operator==(const QuickButtons&) const = default;
};
QuickButtons quickButtons(const MenuState& state);

// The Library-use submenu's label for `mode`: its title, " — ", its explanation.
std::string wikiModeLabel(WikiMode mode);

}  // namespace sundrelane::ChatActions
