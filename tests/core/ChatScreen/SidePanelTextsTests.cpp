/*
 * Checks the hints, labels and source lists of the panel beside a chat. Most functions under test
 * turn a few values into one text, and the cases are chosen so that several conditions hold at
 * once, which shows which of them wins. lastSources is the exception: it walks a conversation's
 * messages, so its test builds one and replaces or extends the messages between calls.
 */
#include <gtest/gtest.h>

#include "ChatScreen/SidePanelTexts.hpp"

namespace side_panel_texts_tests {

using namespace sundrelane;
using namespace sundrelane::SidePanelTexts;

namespace {

TEST(SidePanelTexts, SaveHintTakesTheFirstRowThatApplies) {
  struct Case {
    SaveSituation situation;
    const char* hint;
  };
  // Rows set later conditions as well, to prove the order. Without a section the hint asks for one
  // although the chat is also incognito and has messages; with a section, incognito wins over
  // having messages. On the feed reader, only whether an article is open counts.
  const Case cases[] = {
      {{.onFeedReader = true}, "Open an article first."},
      {{.onFeedReader = true, .articleOpen = true}, "Save this article. Orvik picks the section; you approve the page."},
      // The feed reader's rows ignore the Library and the chat.
      {{.onFeedReader = true, .hasSection = false, .incognito = true, .hasMessages = true}, "Open an article first."},
      {{.hasSection = false, .incognito = true, .hasMessages = true}, "Add a section first (the + next to Library)."},
      {{.hasSection = true, .incognito = true, .hasMessages = true}, "Incognito chats can\u2019t be saved."},
      {{.hasSection = true, .hasMessages = true},
       "Turn this conversation into pages. You review every change before anything is written."},
      {{.hasSection = true}, "Have a conversation first."},
  };
  for (const auto& c : cases) EXPECT_EQ(saveHint(c.situation), c.hint);
}

// Takes an optional list so that a test can tell an answer without a source list (nullopt) from
// one whose list is empty. Both must be passed over in the search.
ChatMessage answer(std::optional<std::vector<std::string>> sources) {
  return ChatMessage{Role::assistant, "answer", std::move(sources), std::nullopt};
}

TEST(SidePanelTexts, LastSourcesComeFromTheNewestAnswerThatHasAny) {
  auto chat = Conversation::make(Uuid::random(), "t", {}, Sensitivity::normal, {}, std::nullopt, std::nullopt);
  // A null conversation is valid input and gives an empty list, the same as a chat without
  // messages.
  EXPECT_TRUE(lastSources(nullptr).empty());
  EXPECT_TRUE(lastSources(&chat).empty());

  // Searching from the end, the nullopt answer and the empty one are skipped and the list with two
  // entries is found. The user message is first, so it would be reached last.
  chat.messages = {ChatMessage{Role::user, "q", std::vector<std::string>{"ignored"}, std::nullopt},
                   answer(std::vector<std::string>{"a#x", "b"}), answer(std::vector<std::string>{}),
                   answer(std::nullopt)};
  EXPECT_EQ(lastSources(&chat), (std::vector<std::string>{"a#x", "b"}));

  // A newer answer replaces the earlier result entirely; the lists aren't merged.
  chat.messages.push_back(answer(std::vector<std::string>{"c"}));
  EXPECT_EQ(lastSources(&chat), std::vector<std::string>{"c"});

  // A user message with sources never counts.
  chat.messages = {ChatMessage{Role::user, "q", std::vector<std::string>{"u"}, std::nullopt}};
  EXPECT_TRUE(lastSources(&chat).empty());
}

TEST(SidePanelTexts, RelatedLabelsNameTheSectionOnlyWithTwoOrMore) {
  RetrievedPage page;
  page.title = "Garden";
  page.wikiName = "Home";
  // The number is a count of sections: with 0 or 1 the title stands alone, and from 2 on the
  // section name is added after a middle dot.
  EXPECT_EQ(relatedPageLabel(page, 0), "Garden");
  EXPECT_EQ(relatedPageLabel(page, 1), "Garden");
  EXPECT_EQ(relatedPageLabel(page, 2), "Garden \u00B7 Home");

  EXPECT_EQ(sharedWordsHelp({"tomato"}), "Shares: tomato");
  EXPECT_EQ(sharedWordsHelp({"basil", "soil", "tomato"}), "Shares: basil, soil, tomato");
}

TEST(SidePanelTexts, CloudNoteShowsOnlyForACloudProviderThatReadsTheLibrary) {
  EXPECT_EQ(cloudLibraryNote(ProviderKind::anthropic, WikiMode::automatic),
            "This chat uses a cloud model, so pages that are used are sent to Anthropic, with personal details "
            "hidden first.");
  // The result is an optional, so the arrow relies on a note being present for this pair. The
  // comma in the searched text pins the end of the provider's name.
  EXPECT_NE(cloudLibraryNote(ProviderKind::openrouter, WikiMode::always)->find("sent to OpenRouter,"),
            std::string::npos);
  EXPECT_EQ(cloudLibraryNote(ProviderKind::openai, WikiMode::off), std::nullopt);
  // A local provider gets no note in any Library mode, so the loop runs over the complete list of
  // modes instead of a sample.
  for (const auto mode : allWikiModes) EXPECT_EQ(cloudLibraryNote(ProviderKind::ollama, mode), std::nullopt);
}

TEST(SidePanelTexts, TheDefaultTabSaysSoAndTheOthersOfferToBecomeIt) {
  // The first argument is the tab the menu belongs to and the second the current default. Equal
  // values give a statement, different ones an offer.
  EXPECT_EQ(defaultTabMenuText(ContextTab::todo, ContextTab::todo), "To-do is your default tab");
  EXPECT_EQ(defaultTabMenuText(ContextTab::citations, ContextTab::context), "Make Citations my default tab");
}

}  // namespace

}  // namespace side_panel_texts_tests
