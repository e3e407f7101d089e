// Creating, exporting and copying files from chats, and renaming chats.
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Documents/ConversationMarkdown.hpp"
#include "Sending/ChatTexts.hpp"

namespace orvik {

using namespace sundrelane;

void AppModel::openCreateFile(std::string instruction, std::optional<DocumentDraft> draft) {
  setFileSheet(FileSheetSeed{Uuid::random(), std::move(instruction), std::move(draft)});
}

void AppModel::exportAnswer(const std::string& text) {
  const Conversation* chat = selectedChat();
  openCreateFile({}, DocumentDraft{chat ? chat->title : "Answer", text});
}

void AppModel::exportConversation() {
  const Conversation* chat = selectedChat();
  if (!chat) return;
  openCreateFile({}, DocumentDraft{chat->title, ConversationMarkdown::transcript(*chat)});
}

void AppModel::copyConversationAsMarkdown() {
  const Conversation* chat = selectedChat();
  if (!chat) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(qmlvalue::text(ConversationMarkdown::copied(*chat)));
  setInfoNotice("Copied this conversation as Markdown.");
}

void AppModel::renameConversation(const Uuid& id, const std::string& title) {
  const auto renamed = ChatTexts::renamedTitle(title);
  if (!renamed) return;
  const auto chat = findConversation(id);
  if (chat == conversations_.end()) return;
  const auto position = static_cast<std::size_t>(chat - conversations_.begin());
  modifyConversations([&](ConversationList& list) { list[position].title = *renamed; });
  persist(conversations_[position]);
}

void AppModel::promptRename() {
  const auto chat = selectedConversation();
  if (!chat || !renamePrompt) return;
  QPointer<AppModel> self(this);
  // The chat is named by its id: the answer renames the chat that was asked about, wherever it is now.
  renamePrompt(chat->title, [self, id = chat->id](std::optional<std::string> typed) {
    if (self && typed) self->renameConversation(id, *typed);
  });
}

}  // namespace orvik
