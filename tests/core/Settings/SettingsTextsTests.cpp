/*
 * Pins down the wording of the settings texts: one test walks the whole word table, the others
 * call the functions that build a line from a flag, a count, a rating or a name. Each of those
 * compares complete strings, so a change of wording has to be made here as well. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Settings/SettingsTexts.hpp"

namespace settings_texts_tests {

using namespace sundrelane;
using namespace sundrelane::SettingsTexts;

TEST(SettingsTexts, EveryWordHasOneKeyAndSomeText) {
  std::set<std::string_view> keys;
  for (const Word& word : words()) {
    // insert() reports false in second when the key is already in the set, so the later of two
    // equal keys fails and is named in the message.
    EXPECT_TRUE(keys.insert(word.key).second) << "repeated key " << word.key;
    EXPECT_FALSE(word.text.empty()) << word.key;
  }
}

TEST(SettingsTexts, KeyFieldInvitesAReplacementOnceAKeyIsSaved) {
  EXPECT_EQ(keyPlaceholder(true), "Key saved. Paste a new one to replace it");
  EXPECT_EQ(keyPlaceholder(false), "Paste API key");
  EXPECT_EQ(keyFieldName("OpenAI"), "OpenAI API key");
}

TEST(SettingsTexts, ServerLinesFollowWhetherTheServerRuns) {
  struct Case {
    bool running;
    std::size_t count;
    std::string status;
  };
  const Case cases[] = {
      {false, 0, "Ollama isn\u2019t running"},
      {false, 3, "Ollama isn\u2019t running"},  // a stale list is not counted
      {true, 0, "Ollama is running (0 models)"},
      {true, 12, "Ollama is running (12 models)"},
  };
  for (const Case& c : cases) EXPECT_EQ(serverStatus(c.running, c.count), c.status) << c.running << c.count;
  EXPECT_EQ(noInstalledModels(true), "No models installed yet. Download one below.");
  EXPECT_EQ(noInstalledModels(false), "Ollama isn\u2019t running. Open the Ollama app to see and download models.");
}

TEST(SettingsTexts, RatingNameShowsADecimalOnlyForAHalf) {
  struct Case {
    double value;
    std::string name;
  };
  // A whole rating is a double too, but 4 must read as "4" and not "4.0"; only 3.5 keeps its
  // decimal.
  const Case cases[] = {
      {0, "0 out of 5 stars"},
      {4, "4 out of 5 stars"},
      {3.5, "3.5 out of 5 stars"},
      {5, "5 out of 5 stars"},
  };
  for (const Case& c : cases) EXPECT_EQ(starsName(c.value), c.name) << c.value;
}

TEST(SettingsTexts, ModelLinesNameTheModel) {
  EXPECT_EQ(suitsLine("writing, summaries"), "Suits: writing, summaries");
  EXPECT_EQ(modelLabelFieldName("qwen3:8b"), "Your name for qwen3:8b");
}

// Recording takes precedence: the first call passes a shortcut and still expects the prompt. An
// empty shortcut matters only when not recording.
TEST(SettingsTexts, RecorderButtonPromptsWhileRecordingElseShowsTheShortcut) {
  EXPECT_EQ(recorderButton(true, "Meta+Alt+Y"), "Press the keys you want\u2026");
  EXPECT_EQ(recorderButton(false, "Meta+Alt+Y"), "Meta+Alt+Y");
  EXPECT_EQ(recorderButton(false, ""), "Not set");
}

}  // namespace settings_texts_tests
