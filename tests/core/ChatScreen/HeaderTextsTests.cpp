/*
 * Checks the words, symbols and menu entries that a chat header shows for a provider, a model and
 * a lock. The functions under test are called with plain values and return plain results, so the
 * tests share no state and can run in any order. Expected wording is spelled out in full, so a
 * change to a visible sentence has to be made here too. Where a cloud provider's name appears in a
 * sentence, it is taken from displayName instead of being written out.
 */
#include <gtest/gtest.h>

#include "ChatScreen/HeaderTexts.hpp"

namespace header_texts_tests {

using namespace sundrelane;
using namespace sundrelane::HeaderTexts;

namespace {

TEST(HeaderTexts, OnlyTheLocalServerRunsHereAndEveryCloudKindIsNamed) {
  const auto local = whereItRuns(ProviderKind::ollama);
  EXPECT_TRUE(local.runsHere);
  EXPECT_EQ(local.label, "On this computer");
  EXPECT_EQ(local.symbol, "desktopcomputer");
  EXPECT_EQ(local.heading, "On this computer");
  for (const auto kind : {ProviderKind::anthropic, ProviderKind::openai, ProviderKind::openrouter}) {
    const auto cloud = whereItRuns(kind);
    // An owned string is needed because the name is joined with + into the expected sentences
    // below.
    const std::string name(displayName(kind));
    EXPECT_FALSE(cloud.runsHere);
    EXPECT_EQ(cloud.label, "Cloud");
    EXPECT_EQ(cloud.help, "Your messages go to " + name + ". Click for what that means.");
    EXPECT_EQ(cloud.heading, "Cloud: " + name);
    // Calling rfind with position 0 can match only at the very start, so a result of 0 means the
    // text begins with this sentence. What follows it is left open.
    EXPECT_EQ(cloud.text.rfind("To answer, your message is sent over the internet to " + name + ". ", 0), 0u);
  }
}

TEST(HeaderTexts, ALocalServerModelThatRunsElsewhereIsShownAsCloud) {
  const auto forwarded = whereItRuns(ProviderKind::ollama, true);
  EXPECT_FALSE(forwarded.runsHere);
  EXPECT_EQ(forwarded.label, "Cloud");
  EXPECT_EQ(forwarded.symbol, "cloud");
  EXPECT_EQ(forwarded.text.find("stay on this computer"), std::string::npos);
  // The second argument changes the answer for ollama, from this computer to cloud, but must make
  // no difference for a kind that is already in the cloud.
  EXPECT_EQ(whereItRuns(ProviderKind::openai, true), whereItRuns(ProviderKind::openai)) << "a cloud kind stays itself";
  EXPECT_EQ(localModelTitle("Qwen 3 (qwen3:8b)", false), "Qwen 3 (qwen3:8b)");
  EXPECT_EQ(localModelTitle("big:cloud", true), "big:cloud (runs elsewhere)");
}

TEST(HeaderTexts, TheModelFieldIsTypedForTheCloudAndPickedOrWaitedForLocally) {
  // The flag has no effect for the two cloud kinds here, which get a text field with false and
  // with true. For ollama it decides between a menu and a status line.
  EXPECT_EQ(modelField(ProviderKind::openai, false), ModelField::text);
  EXPECT_EQ(modelField(ProviderKind::anthropic, true), ModelField::text);
  EXPECT_EQ(modelField(ProviderKind::ollama, true), ModelField::menu);
  EXPECT_EQ(modelField(ProviderKind::ollama, false), ModelField::status);
  EXPECT_EQ(localStatus(true), "No models installed");
  EXPECT_EQ(localStatus(false), "Ollama not running");
}

TEST(HeaderTexts, RatingWordsAndTheMenuHelp) {
  // Both limits are inclusive from below: 4 is still High while 3.9 drops to Good, and 3 is still
  // Good while 2.9 drops to Basic.
  const std::pair<double, const char*> cases[] = {{5, "High"}, {4, "High"}, {3.9, "Good"}, {3, "Good"},
                                                   {2.9, "Basic"}, {0, "Basic"}};
  for (const auto& [stars, word] : cases) EXPECT_EQ(ratingWord(stars), word) << stars;
  // An empty note leaves two spaces before "Click".
  EXPECT_EQ(modelMenuHelp("Llama (llama3)", ""), "Llama (llama3).  Click to choose another model.");
}

TEST(HeaderTexts, TheLockMenuOffersWhatTheChatAllows) {
  using Action = LockItem::Action;
  // Reduces each item to its action and enabled flag, in order, so one comparison covers which
  // entries exist, their sequence and whether they can be clicked.
  auto summary = [](const std::vector<LockItem>& items) {
    std::vector<std::pair<Action, bool>> out;
    for (const auto& item : items) out.push_back({item.action, item.enabled});
    return out;
  };
  using Row = std::vector<std::pair<Action, bool>>;
  // With the first flag false there is one lock entry, which stays in the menu but is disabled
  // unless the second flag is false and the third is true. The reveal entry is enabled in each of
  // these results.
  EXPECT_EQ(summary(lockItems(false, false, false)), (Row{{Action::lock, false}, {Action::reveal, true}}));
  EXPECT_EQ(summary(lockItems(false, true, true)), (Row{{Action::lock, false}, {Action::reveal, true}}));
  EXPECT_EQ(summary(lockItems(false, false, true)), (Row{{Action::lock, true}, {Action::reveal, true}}));
  EXPECT_EQ(summary(lockItems(true, false, true)),
            (Row{{Action::lockNow, true}, {Action::removeLock, true}, {Action::reveal, true}}));
  // With the first flag true, the other two are set to the values that would disable locking, and
  // the remove entry still comes second.
  const auto items = lockItems(true, true, false);
  EXPECT_EQ(items[1].text, "Remove the lock\u2026");
  EXPECT_TRUE(items.back().dividerBefore);
  EXPECT_EQ(items.back().text, "Show hidden chats\u2026");
  EXPECT_EQ(lockHelp(false), "Lock this chat with a password");
}

}  // namespace

}  // namespace header_texts_tests
