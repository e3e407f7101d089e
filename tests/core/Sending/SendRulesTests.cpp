/*
 * Checks how a message list is put together for sending and how an interrupted answer is stored.
 * The tests build a short chat with one document, pass it to SendRules and look at the number,
 * order and content of the resulting messages. How much of a document is sent depends on the kind
 * of provider, so the helpers make its characters easy to count.
 */
#include <gtest/gtest.h>

#include "Records/Attachment.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"
#include "Sending/SendRules.hpp"

namespace send_rules_tests {

using namespace sundrelane;

namespace {

// The document is nothing but "~", which appears nowhere else in the chat, so documentCharacters
// can find it among the other text.
Conversation chatWithDocument(std::size_t characters) {
  Conversation chat = Conversation::started(false, false);
  chat.messages = {{Role::user, "Hi", std::nullopt, std::nullopt}, {Role::assistant, "Hello", std::nullopt, std::nullopt}};
  chat.attachments = std::vector<Attachment>{Attachment::make(Uuid::random(), "long.txt", std::string(characters, '~'), false)};
  return chat;
}

// The characters of the document that went into the attachments block.
std::size_t documentCharacters(const std::vector<ChatMessage>& messages) {
  // Measures the first unbroken run of "~" in the first message that has one. Some other text must
  // follow the run, because the subtraction needs the position where it ends.
  for (const auto& message : messages) {
    const auto start = message.content.find('~');
    if (start != std::string::npos) return message.content.find_first_not_of('~', start) - start;
  }
  return 0;
}

}  // namespace

TEST(SendRules, GivesTheLocalKindTheSmallerDocumentBudget) {
  EXPECT_EQ(SendRules::attachmentBudget(ProviderKind::ollama), 24000u);
  for (const ProviderKind kind : {ProviderKind::anthropic, ProviderKind::openai, ProviderKind::openrouter})
    EXPECT_EQ(SendRules::attachmentBudget(kind), 40000u);
  EXPECT_EQ(SendRules::noModelSentence(ProviderKind::openrouter), "Choose a model for OpenRouter first.");
  EXPECT_EQ(SendRules::retrievalLimits, (RetrievalLimits{5, 14000, 5000, 3}));
}

TEST(SendRules, BuildsThePlainAndTheDocumentFormsOfANewMessage) {
  // Longer than either budget, so the number of characters that arrive equals the budget itself:
  // 24000 for the local kind, 40000 for the cloud kind.
  const Conversation chat = chatWithDocument(50000);
  const auto local = SendRules::outgoing(chat, "Summarise it", ProviderKind::ollama);
  ASSERT_EQ(local.plain.size(), 3u);
  EXPECT_EQ(local.plain.back(), (ChatMessage{Role::user, "Summarise it", std::nullopt, std::nullopt}));
  // The two stored messages and the new one make three; the documents add one more. The new
  // message must still come last, after the documents.
  ASSERT_EQ(local.withDocuments.size(), 4u);
  EXPECT_EQ(local.withDocuments.back(), local.plain.back());
  EXPECT_EQ(documentCharacters(local.withDocuments), 24000u);
  EXPECT_EQ(documentCharacters(SendRules::outgoing(chat, "Summarise it", ProviderKind::anthropic).withDocuments), 40000u);
}

TEST(SendRules, PutsTheLibraryMessageInFrontOfTheStoredChatWithItsDocuments) {
  const Conversation chat = chatWithDocument(10);
  RetrievedContext context;
  context.pages = {RetrievedPage{}};
  context.systemMessage = ChatMessage{Role::system, "Library", std::nullopt, std::nullopt};
  const auto messages = SendRules::requestMessages(chat, ProviderKind::ollama, context);
  // The library message, the documents and the two stored messages. Without a context the first is
  // missing and three remain.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages.front().content, "Library");
  EXPECT_EQ(messages.back().content, "Hello");
  EXPECT_EQ(SendRules::requestMessages(chat, ProviderKind::ollama, std::nullopt).size(), 3u);
}

TEST(SendRules, AKeptUnfinishedAnswerEndsWithTheNoticeOutsideAnyCodeBlock) {
  const std::string notice = "\n\n" + std::string(SendRules::cutOffNotice);
  struct Case {
    std::string answer;
    std::string kept;
  };
  // An open code block is closed before the notice, or the notice would be shown as code. An
  // indented fence counts as one, and an answer that already ends in a line break gets no second
  // one. A block that is already closed, or backticks in the middle of a line, add nothing.
  const std::vector<Case> cases = {
      {"Sow the beans", "Sow the beans" + notice},
      {"Run:\n```sh\nmake", "Run:\n```sh\nmake\n```" + notice},
      {"Run:\n  ```\nmake\n", "Run:\n  ```\nmake\n```" + notice},
      {"```\ncode\n```\nDone", "```\ncode\n```\nDone" + notice},
      {"Inline ``` is no fence", "Inline ``` is no fence" + notice},
  };
  for (const Case& c : cases) EXPECT_EQ(SendRules::cutOffAnswer(c.answer), c.kept) << c.answer;
}

}  // namespace send_rules_tests
