#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "Base/KeyedRows.hpp"

namespace orvik {

// The kinds of row of the friends page's list column; QML chooses each row's delegate by it.
namespace FriendRowKind {
Q_NAMESPACE
QML_ELEMENT

enum class Kind {
  Chat,     // a chat, by its friend's name
  Topic,    // a topic, which unfolds the chats that carry it
  Mention,  // a friend's message that mentions the user
  Empty,    // the line of a list with nothing in it
};
Q_ENUM_NS(Kind)

}  // namespace FriendRowKind

struct FriendListRow {
  FriendRowKind::Kind kind = FriendRowKind::Kind::Chat;
  std::string key;     // unique in the list
  std::string title;   // the friend's name, the topic, the mention's sender, or the empty list's line
  std::string text;    // a mention's message ("message" in QML)
  std::string chat;    // the id text of the chat a chat or mention row opens
  bool unread = false;
  bool selected = false;
  bool indented = false;  // a chat under its unfolded topic

  bool operator==(const FriendListRow&) const = default;
};

// The rows under the friends page's filters. A new list replaces the rows with the row signals
// (KeyedRows), so a new message or a chat opened touches only the rows it changes. Main thread.
class FriendListRows : public KeyedRows<FriendListRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by FriendsPageView")

 public:
  enum Role { KindRole = Qt::UserRole + 1, KeyRole, TitleRole, TextRole, ChatRole, UnreadRole, SelectedRole, IndentedRole };

  using KeyedRows::KeyedRows;
  using KeyedRows::replaceRows;

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
};

struct FriendMessageRow {
  std::string key;      // the message's id text; "typing" for the typing line
  std::string text;     // as posted; the typing line's sentence
  std::string time;     // the time of day it was posted, in the locale's short style
  bool own = false;     // written by the user
  bool typing = false;  // the line that shows the friend writing an answer, after the messages

  bool operator==(const FriendMessageRow&) const = default;
};

// The messages of the chat the friends page shows, oldest first, then the typing line while the friend
// writes an answer, with the row signals (KeyedRows): a new message is one inserted row. Main thread.
class FriendMessageRows : public KeyedRows<FriendMessageRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by FriendsPageView")

 public:
  enum Role { KeyRole = Qt::UserRole + 1, TextRole, TimeRole, OwnRole, TypingRole };

  using KeyedRows::KeyedRows;
  using KeyedRows::replaceRows;

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
};

}  // namespace orvik
