// Renaming chats.
#include <QPointer>

#include "AppModel/AppModel.hpp"
#include "Sending/ChatTexts.hpp"

namespace orvik {

using namespace sundrelane;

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
