/*
 * Checks how a conversation is written out as Markdown, in two forms. transcript joins the user
 * and assistant messages as labelled blocks and keeps their text as it is, while copied puts the
 * title on top and strips tracking parameters from links. System messages appear in neither form.
 */
#include <gtest/gtest.h>

#include <string>

#include "Documents/ConversationMarkdown.hpp"

namespace conversation_markdown_tests {

using namespace sundrelane;

namespace {

// The title and messages set by started are overwritten, so a test depends only on what it passes
// in.
Conversation chat(std::vector<ChatMessage> messages, std::string title = "Oslo trip") {
  Conversation conversation = Conversation::started(false, false);
  conversation.title = std::move(title);
  conversation.messages = std::move(messages);
  return conversation;
}

}  // namespace

TEST(ConversationMarkdown, SystemMessagesAreLeftOutAndBlocksAreSeparatedByABlankLine) {
  // The answer also carries a source and a number in its last two fields, and neither may show up
  // in the output. The blank line inside the answer stays as written.
  const Conversation conversation = chat({
      {Role::system, "You are helpful.", {}, {}},
      {Role::user, "Where should we stay?", {}, {}},
      {Role::assistant, "Near the **harbour**:\n\n- Aker Brygge\n- Bjørvika", std::vector<std::string>{"a#b.md"}, 1},
  });
  EXPECT_EQ(ConversationMarkdown::transcript(conversation),
            "**You:** Where should we stay?\n\n**Orvik:** Near the **harbour**:\n\n- Aker Brygge\n- Bjørvika");
}

TEST(ConversationMarkdown, EachMessageIsOneBlockInItsOrderAndAnEmptyChatWritesNothing) {
  EXPECT_EQ(ConversationMarkdown::transcript(chat({})), "");
  EXPECT_EQ(ConversationMarkdown::transcript(chat({{Role::system, "Only rules.", {}, {}}})), "");
  // An empty message still gets its label, with the space after it. The system message between the
  // two user messages leaves no extra gap: there is one blank line between blocks.
  EXPECT_EQ(ConversationMarkdown::transcript(chat({
                {Role::assistant, "Hi.", {}, {}},
                {Role::user, "", {}, {}},
                {Role::system, "Between.", {}, {}},
                {Role::user, "Again", {}, {}},
            })),
            "**Orvik:** Hi.\n\n**You:** \n\n**You:** Again");
  EXPECT_EQ(ConversationMarkdown::copied(chat({}, "Empty")), "# Empty\n\n");
}

TEST(ConversationMarkdown, TheCopyHasItsTitleAndCleanLinksWhileTheTranscriptKeepsThem) {
  // Cleaning works per parameter: "id=7" stays while "utm_source" goes. When "fbclid" was the sole
  // parameter, the question mark goes with it and the Markdown link around it stays intact.
  const Conversation conversation = chat({
      {Role::system, "Hidden https://example.org/?utm_source=x", {}, {}},
      {Role::user, "Read https://example.com/a?id=7&utm_source=news please", {}, {}},
      {Role::assistant, "Done: [page](https://example.com/b?fbclid=z).", {}, {}},
  });
  EXPECT_EQ(ConversationMarkdown::transcript(conversation),
            "**You:** Read https://example.com/a?id=7&utm_source=news please\n\n"
            "**Orvik:** Done: [page](https://example.com/b?fbclid=z).");
  EXPECT_EQ(ConversationMarkdown::copied(conversation),
            "# Oslo trip\n\n**You:** Read https://example.com/a?id=7 please\n\n"
            "**Orvik:** Done: [page](https://example.com/b).");
}

}  // namespace conversation_markdown_tests
