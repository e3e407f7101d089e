#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <vector>

#include "Base/KeyedRows.hpp"
#include "Platform/Uuid.hpp"
#include "Records/ChatSummary.hpp"
#include "Records/Conversation.hpp"

namespace orvik {

// One open chat as a list shows it: what its summary holds, so a chat listed without its messages shows
// the same row.
struct ConversationRow {
  sundrelane::Uuid key;
  QString title;
  int messageCount = 0;
  int attachmentCount = 0;
  bool incognito = false;
  bool isPrivate = false;

  static ConversationRow of(const sundrelane::ChatSummary& chat);

  bool operator==(const ConversationRow&) const = default;
};

// The open chats, in list order, as a list model: a change of the chats moves only the rows it touches.
// Main thread.
class ConversationRows final : public orvik::KeyedRows<ConversationRow> {
  Q_OBJECT

 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, MessageCountRole, AttachmentCountRole, IncognitoRole, PrivateRole };

  using KeyedRows::KeyedRows;

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Follows `chats`, in their order.
  void update(const std::vector<sundrelane::ChatSummary>& chats);
};

}  // namespace orvik
