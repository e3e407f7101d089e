/*
 * Checks a chat's action menu and its quick buttons against the state they are worked out from. A
 * MenuState of flags and a Library mode goes in; items gives the menu entries in order, and
 * quickButtons says which shortcuts can be used. The tests compare both with tables, so a changed
 * rule shows up as a single row and id.
 */
#include <gtest/gtest.h>

#include <map>

#include "ChatScreen/ChatActions.hpp"

namespace chat_actions_tests {

using namespace sundrelane;
using namespace sundrelane::ChatActions;

namespace {

// Keyed by id, so the rule table does not depend on menu order. Of two items with the same id only
// the later one would remain.
std::map<std::string, bool> enabledByID(const MenuState& state) {
  std::map<std::string, bool> out;
  for (const auto& item : items(state)) out[item.id] = item.enabled;
  return out;
}

TEST(ChatActions, EachItemIsEnabledByItsOwnRule) {
  // Columns: no chat or an empty chat; a chat with messages that cannot be saved; one that can; with and
  // without a Library section.
  const MenuState empty{.emptyChat = true, .canSave = false, .hasSection = false};
  const MenuState emptyWithSection{.emptyChat = true, .canSave = false, .hasSection = true};
  const MenuState talkedNoSection{.emptyChat = false, .canSave = false, .hasSection = false};
  const MenuState talkedSaveable{.emptyChat = false, .canSave = true, .hasSection = true};
  struct Row {
    const char* id;
    bool empty, emptyWithSection, talkedNoSection, talkedSaveable;
  };
  // Four rules cover the rows: save follows canSave, import and wikiMode follow hasSection even in
  // an empty chat, createFile, newTodo, agent and palette are on in all four states, and the rest
  // need a chat with messages.
  const Row table[] = {
      {"save", false, false, false, true},       {"import", false, true, false, true},
      {"wikiMode", false, true, false, true},    {"summarize", false, false, true, true},
      {"keyPoints", false, false, true, true},   {"shorter", false, false, true, true},
      {"simpler", false, false, true, true},     {"followUps", false, false, true, true},
      {"createFile", true, true, true, true},    {"exportFile", false, false, true, true},
      {"email", false, false, true, true},       {"todos", false, false, true, true},
      {"newTodo", true, true, true, true},       {"agent", true, true, true, true},
      {"rename", false, false, true, true},      {"copy", false, false, true, true},
      {"palette", true, true, true, true},
  };
  const auto a = enabledByID(empty), b = enabledByID(emptyWithSection), c = enabledByID(talkedNoSection),
             d = enabledByID(talkedSaveable);
  // Equal counts and the lookups below together tie the menu's ids to the table: an extra id
  // breaks the count, and a missing one makes at() throw.
  ASSERT_EQ(a.size(), std::size(table));
  for (const auto& row : table) {
    EXPECT_EQ(a.at(row.id), row.empty) << row.id;
    EXPECT_EQ(b.at(row.id), row.emptyWithSection) << row.id;
    EXPECT_EQ(c.at(row.id), row.talkedNoSection) << row.id;
    EXPECT_EQ(d.at(row.id), row.talkedSaveable) << row.id;
  }
}

TEST(ChatActions, QuickButtonsAndTheActionItemsEntryRestWhileAnExtractionRuns) {
  struct Row {
    const char* name;
    MenuState state;
    bool toDo, calendar, save, actionItems;
  };
  const Row table[] = {
      {"no chat or an empty chat", {.emptyChat = true, .canSave = false}, false, false, false, false},
      {"a chat that cannot be saved", {.emptyChat = false, .canSave = false}, true, true, false, true},
      {"a chat that can be saved", {.emptyChat = false, .canSave = true}, true, true, true, true},
      {"an extraction running", {.emptyChat = false, .canSave = true, .extracting = true}, false, false, false, false},
      {"an empty chat while one runs", {.emptyChat = true, .canSave = false, .extracting = true}, false, false, false,
       false},
  };
  for (const Row& row : table) {
    EXPECT_EQ(quickButtons(row.state), (QuickButtons{row.toDo, row.calendar, row.save})) << row.name;
    EXPECT_EQ(enabledByID(row.state).at("todos"), row.actionItems) << row.name;
  }
}

TEST(ChatActions, SectionsLabelsAndPromptsInMenuOrder) {
  const auto list = items({.emptyChat = false, .wikiMode = WikiMode::automatic});
  std::vector<std::string> sections;
  // A section is added only when it differs from the one before, so a section split over two
  // places in the menu would be listed twice and fail.
  for (const auto& item : list)
    if (sections.empty() || sections.back() != item.section) sections.push_back(item.section);
  // The closing empty name belongs to the command palette, which stands last and outside the named
  // sections.
  EXPECT_EQ(sections, (std::vector<std::string>{"Library", "Ask Orvik", "Create", "Tasks", "This chat", ""}));
  // The indexes 0, 2, 3 and 7 are fixed places in the menu, so an item inserted ahead of them
  // breaks these checks.
  EXPECT_EQ(list[0].label, "Save this conversation to your Library  Ctrl+S");
  EXPECT_EQ(list[2].label, "Use my Library: Auto");
  EXPECT_EQ(list[3].prompt, "Summarize our conversation so far in a short paragraph.");
  EXPECT_EQ(list[7].prompt, "Suggest three useful follow-up questions I could ask next.");
  EXPECT_EQ(list.back().label, "Command palette");
  int prompts = 0;
  for (const auto& item : list) prompts += item.prompt.has_value();
  // Counts the items that carry ready-made text for the chat; the others leave prompt empty.
  // Adding or removing such an item means changing this number.
  EXPECT_EQ(prompts, 5);
  EXPECT_EQ(wikiModeLabel(WikiMode::always), "Always \u2014 Orvik looks through your Library for every message.");
}

}  // namespace

}  // namespace chat_actions_tests
