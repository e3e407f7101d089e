/*
 * Converts chat summaries into rows of Qt values and serves them to views by role. A change
 * arrives through update, which builds the complete new list and hands it to replaceRows; data
 * then answers from those converted rows, not from the summaries.
 */
#include "Chat/ConversationRows.hpp"

namespace orvik {

using namespace sundrelane;

ConversationRow ConversationRow::of(const ChatSummary& chat) {
  return ConversationRow{chat.id,
                         QString::fromStdString(chat.title),
                         static_cast<int>(chat.messageCount),
                         static_cast<int>(chat.attachmentCount),
                         chat.incognito,
                         chat.sensitivity == Sensitivity::sensitive};
}

// An index without a row and a role not listed here both give an invalid QVariant.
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

// Delegates bind to these names at run time, so the compiler won't catch a rename; a new role also
// needs its case in data.
QHash<int, QByteArray> ConversationRows::roleNames() const {
  return {{IdRole, "chatID"},
          {TitleRole, "title"},
          {MessageCountRole, "messageCount"},
          {AttachmentCountRole, "attachmentCount"},
          {IncognitoRole, "incognito"},
          {PrivateRole, "isPrivate"}};
}

void ConversationRows::update(const std::vector<ChatSummary>& chats) {
  std::vector<ConversationRow> next;
  next.reserve(chats.size());
  for (const ChatSummary& chat : chats) next.push_back(ConversationRow::of(chat));
  replaceRows(std::move(next));
}

}  // namespace orvik
