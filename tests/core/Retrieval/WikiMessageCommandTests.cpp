/*
 * Covers three steps that decide how library pages reach a chat: reading a mode prefix from a
 * message, working out the mode in force for a conversation, and dropping retrieved pages that
 * have too little to do with the question. The last step also rebuilds the system message, so that
 * it agrees with the pages kept.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Retrieval/KnowledgeRetriever.hpp"
#include "Retrieval/WikiMessageCommand.hpp"
#include "RetrievalTestSupport.hpp"

namespace wiki_message_command_tests {

using namespace sundrelane;
using namespace orvik::test::retrieval;

TEST(WikiMessageCommand, ReadsOnePrefixAtTheStart) {
  struct Case {
    const char* message;
    const char* text;
    std::optional<WikiMode> mode;
  };
  // A prefix counts only at the start, in either case, and when a space, a line break or the end
  // follows; a tab or further letters leave it as plain text. One prefix is read at most, so "/kb
  // /nokb note" keeps "/nokb note" as text. The text is trimmed even when no prefix is found.
  const Case cases[] = {
      {"/library", "", WikiMode::always},
      {"  /NOLIBRARY  ", "", WikiMode::off},
      {"/nolibrary what is due?", "what is due?", WikiMode::off},
      {"@kb\n\nthe note", "the note", WikiMode::always},
      {"/Library  spaced   ", "spaced", WikiMode::always},
      {"@NoWiki hello", "hello", WikiMode::off},
      {"/nokb x", "x", WikiMode::off},
      {"@library x", "x", WikiMode::always},
      {"@nolibrary x", "x", WikiMode::off},
      {"/kb x", "x", WikiMode::always},
      {"@nokb x", "x", WikiMode::off},
      {"/wiki x", "x", WikiMode::always},
      {"@wiki x", "x", WikiMode::always},
      {"/nowiki x", "x", WikiMode::off},
      {"/kb /nokb note", "/nokb note", WikiMode::always},
      {"/librarything", "/librarything", std::nullopt},
      {"/kbs", "/kbs", std::nullopt},
      {"/library\tword", "/library\tword", std::nullopt},
      {"please /library now", "please /library now", std::nullopt},
      {"  plain question \n", "plain question", std::nullopt},
      {"", "", std::nullopt},
      // A Kelvin sign lower-cases to "k": the prefix is cut by characters, not bytes.
      {"/\u212Ab note", "note", WikiMode::always},
  };
  for (const Case& c : cases) {
    const WikiMessageCommand::Parsed parsed = WikiMessageCommand::parse(c.message);
    EXPECT_EQ(parsed.text, c.text) << c.message;
    EXPECT_EQ(parsed.override, c.mode) << c.message;
  }
}

TEST(EffectiveWikiMode, StoredModeThenOldSwitchThenProvider) {
  Conversation chat = conversationOf({});
  // With neither setting stored, the second argument decides between automatic and off.
  EXPECT_EQ(effectiveWikiMode(chat, true), WikiMode::automatic);
  EXPECT_EQ(effectiveWikiMode(chat, false), WikiMode::off);
  chat.useWiki = false;
  EXPECT_EQ(effectiveWikiMode(chat, true), WikiMode::off);
  // The old switch set to true means always, even where the default would be off.
  chat.useWiki = true;
  EXPECT_EQ(effectiveWikiMode(chat, false), WikiMode::always);
  // useWiki is still true here, so this shows that a stored wikiMode outranks it.
  chat.wikiMode = WikiMode::off;
  EXPECT_EQ(effectiveWikiMode(chat, true), WikiMode::off);
  chat.wikiMode = WikiMode::automatic;
  EXPECT_EQ(effectiveWikiMode(chat, false), WikiMode::automatic);
}

namespace {

// In an unnamed namespace, so this short name stays private to these tests.
RetrievedPage page(const std::string& path, std::string title, std::string excerpt) {
  return {PageID::fromPath(path), std::move(title), std::move(excerpt), false, "", ""};
}

}  // namespace

TEST(KeepingRelevant, KeepsPagesSharingTwoWordsOrOneInTheTitle) {
  const std::vector<RetrievedPage> pages = {
      page("one", "Misc", "about the orchard"),            // one word, in the excerpt only: dropped
      page("two", "Orchard", "nothing else"),              // one word, in the title: kept
      page("three", "Misc", "orchard pruning schedule"),   // two words: kept
      page("four", "Other", "orchard orchard orchard"),    // one word, however often: dropped
  };
  // The fixed marker makes it possible to tell this message from a rebuilt one.
  RetrievedContext context{pages, KnowledgeRetriever::systemMessage(pages, "AAAAAAAAAAAA")};
  // Page "three" shares both "orchard" and "pruning" with the question, while "two" shares one
  // word but has it in its title. The pages kept stay in their original order.
  const RetrievedContext kept = context.keepingRelevant("When is orchard pruning?");
  std::vector<std::string> paths;
  for (const auto& p : kept.pages) paths.push_back(p.pageID.path());
  EXPECT_EQ(paths, (std::vector<std::string>{"two", "three"}));
  ASSERT_TRUE(kept.systemMessage.has_value());
  // The old marker must be gone: the message is built anew from the remaining pages, not reused.
  EXPECT_EQ(kept.systemMessage->content.find("AAAAAAAAAAAA"), std::string::npos);
  EXPECT_NE(kept.systemMessage->content.find("page=\"three\""), std::string::npos);
  EXPECT_EQ(kept.systemMessage->content.find("page=\"one\""), std::string::npos);
}

TEST(KeepingRelevant, RebuildsTheMessageEvenWhenEverythingStays) {
  const std::vector<RetrievedPage> pages = {page("a", "Orchard", "x")};
  const RetrievedContext context{pages, KnowledgeRetriever::systemMessage(pages, "AAAAAAAAAAAA")};
  const RetrievedContext kept = context.keepingRelevant("orchard");
  EXPECT_EQ(kept.pages, pages);
  ASSERT_TRUE(kept.systemMessage.has_value());
  // The pages are equal, so the difference has to come from the message itself, which no longer
  // carries the fixed marker.
  EXPECT_NE(kept.systemMessage, context.systemMessage);
}

TEST(KeepingRelevant, TextWithoutWordsKeepsNothing) {
  // The page repeats the whole question and even has "about" as its title, yet it is dropped,
  // because none of these words counts as a match.
  const std::vector<RetrievedPage> pages = {page("a", "about", "tell me about that cat")};
  const RetrievedContext kept =
      RetrievedContext{pages, KnowledgeRetriever::systemMessage(pages)}.keepingRelevant("tell me about that cat");
  EXPECT_TRUE(kept.isEmpty());
  // With no pages left there is no system message at all, rather than one without pages.
  EXPECT_FALSE(kept.systemMessage.has_value());
}

}  // namespace wiki_message_command_tests
