#include "Chat/ConversationRows.hpp"

#include "Records/AttachmentContext.hpp"

namespace orvik {

using namespace sundrelane;

QVariant ConversationRows::data(const QModelIndex& index, int role) const {
  const ConversationRow* row = rowAt(index);
  if (row == nullptr) return {};
  switch (role) {
    case IdRole: return QString::fromStdString(row->key.string());
    case Qt::DisplayRole:
    case TitleRole: return row->title;
    case MessageCountRole: return row->messageCount;
    case AttachmentCountRole: return row->attachmentCount;
    case IncognitoRole: return row->incognito;
    case PrivateRole: return row->isPrivate;
    default: return {};
  }
}

QHash<int, QByteArray> ConversationRows::roleNames() const {
  return {{IdRole, "chatID"},
          {TitleRole, "title"},
          {MessageCountRole, "messageCount"},
          {AttachmentCountRole, "attachmentCount"},
          {IncognitoRole, "incognito"},
          {PrivateRole, "isPrivate"}};
}

void ConversationRows::update(const std::vector<Conversation>& chats) {
  std::vector<ConversationRow> next;
  next.reserve(chats.size());
  for (const Conversation& chat : chats) {
    next.push_back(ConversationRow{chat.id, QString::fromStdString(chat.title), static_cast<int>(chat.messages.size()),
                                   static_cast<int>(AttachmentContext::listOf(chat.attachments).size()),
                                   chat.isIncognito == true, chat.sensitivity == Sensitivity::sensitive});
  }
  replaceRows(std::move(next));
}

}  // namespace orvik
