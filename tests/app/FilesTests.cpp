/*
 * Checks that renaming a chat cleans up its title, reaches the store and touches no other chat.
 * One test calls the rename directly and compares the list in memory with what the store loads
 * after the pending saves. The other goes through a dialog callback that the test installs, and
 * holds back the reply so that the selection can change before the answer comes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ChatModelFixture.hpp"

namespace files_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;

namespace {

class FilesTest : public ChatModelTest {
 protected:
  // A chat with a system message, a question with a tracked link and an answer, selected.
  Conversation select() {
    Conversation chat = chatWith({{Role::system, "Rules.", {}, {}},
                                  user("Look at https://example.com/a?id=7&utm_source=news"),
                                  assistant("It says **hello**.")},
                                 "Oslo trip");
    // The selected chat is put second, so index 0 is the unselected chat and index 1 the one the
    // tests rename.
    model->chats().setConversations({chatWith({user("Other")}, "Other"), chat});
    model->setSelectedID(chat.id);
    return chat;
  }
};

TEST_F(FilesTest, RenamingTrimsCutsAndSavesAndABlankTitleChangesNothing) {
  auto store = openStore();
  const Conversation chat = select();
  const Uuid other = model->chats().conversations()[0].id;

  model->chats().renameConversation(chat.id, "  Trip to Oslo\n");
  EXPECT_EQ(model->selectedConversation()->title, "Trip to Oslo");
  waitForSaves();
  EXPECT_EQ(store->load(chat.id).title, "Trip to Oslo");
  EXPECT_EQ(store->load(chat.id).messages, chat.messages);

  // The limit is 80 characters: 100 go in and the first 80 stay.
  model->chats().renameConversation(chat.id, std::string(100, 'x'));
  EXPECT_EQ(model->selectedConversation()->title, std::string(80, 'x'));
  // The last blank holds U+3000, the ideographic space, so trimming has to know more than ASCII
  // spaces.
  for (const std::string blank : {"", "   ", "\n\u3000\n"}) {
    model->chats().renameConversation(chat.id, blank);
    EXPECT_EQ(model->selectedConversation()->title, std::string(80, 'x'));
  }
  // Any loaded chat can be renamed, not only the selected one; an unknown id changes nothing.
  model->chats().renameConversation(other, "Second");
  EXPECT_EQ(model->chats().conversations()[0].title, "Second");
  const auto before = model->chats().conversations();
  model->chats().renameConversation(Uuid::random(), "Nobody");
  EXPECT_EQ(model->chats().conversations(), before);
  waitForSaves();
  EXPECT_EQ(store->load(chat.id).title, std::string(80, 'x'));
}

TEST_F(FilesTest, ThePromptAsksWithTheTitleAndOnlyRenameRenamesTheChatItAskedAbout) {
  std::optional<std::string> asked;
  // Kept outside the dialog so the test decides when, and with what, the prompt is answered.
  std::function<void(std::optional<std::string>)> answer;
  model->installDialogs({}, [&](std::string title, std::function<void(std::optional<std::string>)> reply) {
    asked = std::move(title);
    answer = std::move(reply);
  });
  model->chats().promptRename();
  EXPECT_FALSE(asked.has_value());  // no chat selected

  const Conversation chat = select();
  model->chats().promptRename();
  EXPECT_EQ(asked, "Oslo trip");
  answer(std::nullopt);  // Cancel
  EXPECT_EQ(model->selectedConversation()->title, "Oslo trip");

  model->chats().promptRename();
  // The other chat is selected while the prompt is open. The answer must still reach the chat
  // asked about, at index 1, and arrive trimmed.
  model->setSelectedID(model->chats().conversations()[0].id);
  answer(" Bergen ");
  EXPECT_EQ(model->chats().conversations()[1].title, "Bergen");
  EXPECT_EQ(model->chats().conversations()[0].title, "Other");
}

}  // namespace

}  // namespace files_tests
