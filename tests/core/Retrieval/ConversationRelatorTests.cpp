/*
 * Checks how ConversationRelator::related ranks chats by the words they share with a given text.
 * Each test builds its chats in memory, passes them with an optional chat id to leave out and a
 * limit, then compares the matches in order. No state is carried from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Retrieval/ConversationRelator.hpp"
#include "RetrievalTestSupport.hpp"

namespace conversation_relator_tests {

using namespace sundrelane;
using namespace orvik::test::retrieval;

namespace {

Conversation chat(std::string title, std::vector<std::string> contents) {
  std::vector<ChatMessage> messages;
  for (auto& content : contents) messages.push_back(user(std::move(content)));
  return conversationOf(std::move(messages), std::move(title));
}

// Keeps the order of the matches, so comparing the result with a list checks ranking as well as
// membership.
std::vector<std::string> titlesOf(const std::vector<ConversationRelator::Match>& matches) {
  std::vector<std::string> titles;
  for (const auto& match : matches) titles.push_back(match.title);
  return titles;
}

}  // namespace

// The scores fit 3 for each shared word, found in title or messages, plus 2 if the title has it:
// Pruning gets 3 + 3 + 2 = 8 and Orchard 3 + 2 = 5. A lone word outside the title is worth 3 and
// is not enough.
TEST(ConversationRelator, ScoresSharedWordsAndTitleWords) {
  const std::vector<Conversation> chats = {
      chat("Orchard", {"hello"}),                          // one word, in the title: 5
      chat("Misc", {"orchard pruning"}),                    // two words, neither in the title: 6
      chat("Pruning", {"orchard"}),                         // two words, one in the title: 8
      chat("Misc", {"orchard"}),                            // one word, not in the title: unrelated
      chat("Late", {"a", "b", "c", "d", "e", "f", "orchard pruning"}),  // only in the seventh message
  };
  const auto matches = ConversationRelator::related("When is orchard pruning?", chats, std::nullopt, 4);
  EXPECT_EQ(titlesOf(matches), (std::vector<std::string>{"Pruning", "Misc", "Orchard"}));
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].id, chats[2].id);
  EXPECT_EQ(matches[0].sharedWords, (std::vector<std::string>{"orchard", "pruning"}));
  EXPECT_EQ(matches[2].sharedWords, (std::vector<std::string>{"orchard"}));
}

// The third chat has the word in its title, which would score, but a chat without messages is
// skipped.
TEST(ConversationRelator, SkipsExcludedIncognitoAndEmptyChats) {
  std::vector<Conversation> chats = {chat("Orchard one", {"orchard"}), chat("Orchard two", {"orchard"}),
                                     chat("Orchard three", {}), chat("Orchard four", {"orchard"})};
  chats[1].isIncognito = true;
  chats[3].isIncognito = false;
  const auto matches = ConversationRelator::related("orchard", chats, chats[0].id, 4);
  EXPECT_EQ(titlesOf(matches), (std::vector<std::string>{"Orchard four"}));
}

// Best shares three words and the others two, so it must rise from last place before the limit of
// 4 cuts the list.
TEST(ConversationRelator, EqualScoresKeepInputOrderAndLimitCuts) {
  std::vector<Conversation> chats;
  for (int i = 0; i < 7; ++i) chats.push_back(chat("Chat " + std::to_string(i), {"orchard pruning"}));
  chats.push_back(chat("Best", {"orchard pruning ladder"}));
  const auto matches = ConversationRelator::related("orchard pruning ladder", chats, std::nullopt, 4);
  EXPECT_EQ(titlesOf(matches), (std::vector<std::string>{"Best", "Chat 0", "Chat 1", "Chat 2"}));
  EXPECT_TRUE(ConversationRelator::related("orchard pruning", chats, std::nullopt, 0).empty());
}

// The chat repeats these words in title and message, so a single counted one would make it match.
TEST(ConversationRelator, TextWithoutWordsFindsNothing) {
  const std::vector<Conversation> chats = {chat("tell me about that", {"tell me about that"})};
  EXPECT_TRUE(ConversationRelator::related("tell me about that, cat", chats, std::nullopt, 4).empty());
}

TEST(ConversationRelator, SharedWordsAreLowerCaseOnceAndSorted) {
  const std::vector<Conversation> chats = {chat("ZEBRA", {"Apple apple ZEBRA mango"})};
  const auto matches = ConversationRelator::related("zebra MANGO Apple zebra", chats, std::nullopt, 4);
  ASSERT_EQ(matches.size(), 1u);
  EXPECT_EQ(matches[0].sharedWords, (std::vector<std::string>{"apple", "mango", "zebra"}));
}

}  // namespace conversation_relator_tests
