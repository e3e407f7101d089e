#include "Friends/FriendRows.hpp"

#include "AppModel/QmlValue.hpp"

namespace orvik {

QVariant FriendListRows::data(const QModelIndex& index, int role) const {
  const FriendListRow* row = rowAt(index);
  if (row == nullptr) return {};
  switch (role) {
    case KindRole: return QVariant::fromValue(row->kind);
    case KeyRole: return qmlvalue::text(row->key);
    case TitleRole: return qmlvalue::text(row->title);
    case TextRole: return qmlvalue::text(row->text);
    case ChatRole: return qmlvalue::text(row->chat);
    case UnreadRole: return row->unread;
    case SelectedRole: return row->selected;
    case IndentedRole: return row->indented;
    default: return {};
  }
}

QHash<int, QByteArray> FriendListRows::roleNames() const {
  return {{KindRole, "kind"},   {KeyRole, "key"},           {TitleRole, "title"},      {TextRole, "message"},
          {ChatRole, "chat"},   {UnreadRole, "unread"},     {SelectedRole, "selected"}, {IndentedRole, "indented"}};
}

QVariant FriendMessageRows::data(const QModelIndex& index, int role) const {
  const FriendMessageRow* row = rowAt(index);
  if (row == nullptr) return {};
  switch (role) {
    case KeyRole: return qmlvalue::text(row->key);
    case TextRole: return qmlvalue::text(row->text);
    case TimeRole: return qmlvalue::text(row->time);
    case OwnRole: return row->own;
    case TypingRole: return row->typing;
    default: return {};
  }
}

QHash<int, QByteArray> FriendMessageRows::roleNames() const {
  return {{KeyRole, "key"}, {TextRole, "text"}, {TimeRole, "time"}, {OwnRole, "own"}, {TypingRole, "typing"}};
}

}  // namespace orvik
