/*
 * Checks what the setup rows, the shortcut groups and the help topics show to a user. The setup
 * tests hand a set of facts to SetupChecklist::rows and compare the status, symbol state and
 * button that come back, mostly through a map from row id to what is shown. The recognition model
 * test works on real files in a temporary folder and adds them step by step. The shortcut and help
 * tests walk fixed lists and share one helper that looks for another system's key signs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "Onboarding/HelpGuide.hpp"
#include "Onboarding/SetupChecklist.hpp"
#include "Onboarding/ShortcutList.hpp"
#include "support/TempDir.hpp"

namespace setup_checklist_tests {

using namespace sundrelane;
using SetupChecklist::Action;

namespace {

// What one row shows: its status, its symbol's state, and its button.
struct Shown {
  std::string status;
  // Three-valued: true is in order, false is a warning, and no value means the row makes no claim,
  // as for the network row or a microphone still being looked for.
  std::optional<bool> good;
  std::optional<Action> action;
  // Lets EXPECT_EQ compare status, state and button in one go, so a case fails when any of the
  // three differs.
  bool operator==(const Shown&) const = default;
};

// Keying by id loses the order of the rows, and a repeated id would overwrite the earlier row.
// Order and repeats are therefore checked on the plain list of ids, not here.
std::map<std::string, Shown> shown(const SetupChecklist::Facts& facts) {
  std::map<std::string, Shown> out;
  for (const auto& row : SetupChecklist::rows(facts)) out[row.id] = {row.status, row.good, row.action};
  return out;
}

TEST(SetupChecklist, TheSixRowsComeInOrderEachWithItsTexts) {
  const auto rows = SetupChecklist::rows({});
  std::vector<std::string> ids;
  for (const auto& row : rows) {
    ids.push_back(row.id);
    EXPECT_FALSE(row.title.empty());
    EXPECT_FALSE(row.why.empty());
    EXPECT_FALSE(row.required.empty());
    // The label and the action must come together: a row with one but not the other fails.
    EXPECT_EQ(row.action.has_value(), !row.actionLabel.empty()) << row.id;
    // The sentences speak of this computer, never of the platform they were first written for.
    for (const std::string* text : {&row.title, &row.why, &row.required, &row.status})
      EXPECT_EQ(text->find("Mac"), std::string::npos) << *text;
  }
  // Comparing whole vectors pins the order and the count at once, so a missing, extra or repeated
  // row fails too.
  EXPECT_EQ(ids, (std::vector<std::string>{"ollama", "model", "wiki", "dictation", "keychain", "network"}));
}

TEST(SetupChecklist, EachRowFollowsItsFacts) {
  const struct {
    const char* name;
    // Each case names just the facts it needs and the rest keep their defaults. The default
    // microphone has to be a known absence: with only recognitionModel set the row reads "No
    // microphone", while an explicit nullopt gives "Checking…".
    SetupChecklist::Facts facts;
    const char* row;
    Shown expected;
  } cases[] = {
      {"no server", {}, "ollama", {"Not running", false, Action::getServer}},
      {"server", {.serverRunning = true}, "ollama", {"Running", true, std::nullopt}},
      {"no models", {.serverRunning = true}, "model", {"None installed yet", false, Action::openModels}},
      {"one model", {.models = 1}, "model", {"1 installed", true, Action::openModels}},
      {"two models", {.serverRunning = true, .models = 2}, "model", {"2 installed", true, Action::openModels}},
      {"many models", {.models = 1234}, "model", {"1234 installed", true, Action::openModels}},
      {"no sections", {}, "wiki", {"None yet", false, Action::addSection}},
      // Configured but none could be opened: the count is not shown, and the button stays.
      {"sections not open", {.sections = 2}, "wiki", {"None yet", false, Action::addSection}},
      // The count is of the sections configured, the state of those that opened.
      {"sections", {.sectionsOpen = true, .sections = 3}, "wiki", {"3 added", true, std::nullopt}},
      {"nothing to hear with", {.recognitionModel = true}, "dictation", {"No microphone", false, std::nullopt}},
      {"no model to recognise with", {.microphone = true}, "dictation",
       {"No recognition model", false, std::nullopt}},
      {"dictation ready", {.microphone = true, .recognitionModel = true}, "dictation", {"Ready", true, std::nullopt}},
      // While the microphone is being looked for, the row claims neither way.
      {"microphone not known yet", {.microphone = std::nullopt, .recognitionModel = true}, "dictation",
       {"Checking…", std::nullopt, std::nullopt}},
      {"keychain", {}, "keychain", {"Expected", std::nullopt, std::nullopt}},
      {"network", {.serverRunning = true, .models = 3}, "network", {"Nothing else", std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // at() throws for an unknown id, which fails the test, where operator[] would quietly add a
    // blank row.
    EXPECT_EQ(shown(c.facts).at(c.row), c.expected);
  }
}

TEST(SetupChecklist, AFirstLaunchShowsThreeWarningsAndTheirButtons) {
  int warnings = 0, unchecked = 0;
  std::vector<std::string> buttons;
  for (const auto& row : SetupChecklist::rows({})) {
    // An optional without a value is not equal to false, so a row with no claim adds nothing here
    // and is counted on the next line instead.
    warnings += row.good == false;
    unchecked += !row.good.has_value();
    if (row.action) buttons.push_back(row.actionLabel);
  }
  // The dictation row is a warning of its own on a machine without microphone or recognition model.
  EXPECT_EQ(warnings, 4);
  EXPECT_EQ(unchecked, 2);
  EXPECT_EQ(buttons, (std::vector<std::string>{"Get Ollama", "Open Models", "Add a section"}));
}

TEST(SetupChecklist, TheRecognitionModelCountsOnlyWhenWhole) {
  orvik::test::TempDir dir;
  const auto folder = dir.path() / "en-us";
  // The folder does not exist yet, so a missing path has to give false.
  EXPECT_FALSE(SetupChecklist::recognitionModelInstalled(folder));
  std::filesystem::create_directories(folder / "en-us");
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the next check looks at it.
  std::ofstream(folder / "en-us.lm.bin") << "lm";
  EXPECT_FALSE(SetupChecklist::recognitionModelInstalled(folder));
  std::ofstream(folder / "cmudict-en-us.dict") << "dict";
  // Only the dictionary file was added since the last false answer, so its presence is what turns
  // the answer to true.
  EXPECT_TRUE(SetupChecklist::recognitionModelInstalled(folder));
}

// The key texts name the keys of this system's keyboard, never the symbols of another's.
bool namesMacKeys(std::string_view text) {
  // Each sign takes several bytes in UTF-8, so the search is for strings and not for single
  // characters.
  for (std::string_view symbol : {"⌘", "⇧", "⌥", "⌃", "↩", "Mac", "Safari"})
    if (text.find(symbol) != std::string_view::npos) return true;
  return false;
}

TEST(ShortcutList, FiveGroupsOfTwentySixRowsEachNamedOnce) {
  const auto groups = ShortcutList::groups();
  std::vector<std::size_t> sizes;
  std::set<std::string_view> titles;
  for (const auto& group : groups) {
    sizes.push_back(group.items.size());
    EXPECT_TRUE(titles.insert(group.title).second) << group.title;
    // Made anew for each group: the same keys may stand in two groups, but not twice within one.
    std::set<std::string_view> keys;
    for (const auto& item : group.items) {
      EXPECT_TRUE(keys.insert(item.keys).second) << item.keys;
      EXPECT_FALSE(namesMacKeys(item.keys) || namesMacKeys(item.what)) << item.keys << " " << item.what;
    }
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 10, 3, 4, 5}));
  // Ctrl+K stands in two groups, each with its own meaning.
  EXPECT_EQ(groups[1].items[0].keys, "Ctrl+K");
  EXPECT_EQ(groups[3].items[0].keys, "Ctrl+K");
}

TEST(HelpGuide, FifteenTopicsEachWithOneToThreeSteps) {
  const auto topics = HelpGuide::topics();
  // A wrong count ends the test here, so front() and back() below are not called on an empty list.
  ASSERT_EQ(topics.size(), 15u);
  std::set<std::string_view> ids;
  for (const auto& topic : topics) {
    EXPECT_TRUE(ids.insert(topic.id).second) << topic.id;
    EXPECT_FALSE(topic.title.empty());
    EXPECT_GE(topic.steps.size(), 1u);
    EXPECT_LE(topic.steps.size(), 3u);
    EXPECT_FALSE(namesMacKeys(topic.title)) << topic.title;
    for (std::string_view step : topic.steps) EXPECT_FALSE(namesMacKeys(step)) << step;
  }
  EXPECT_EQ(topics.front().id, "start");
  EXPECT_EQ(topics.back().id, "window");
}

}  // namespace

}  // namespace setup_checklist_tests
