#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/KeyedRows.hpp"
#include "Calendar/TodoItem.hpp"

namespace orvik {

// The kinds of row of the to-do panel's list; QML chooses each row's delegate by it.
namespace TodoRowKind {
Q_NAMESPACE
QML_ELEMENT

enum class Kind {
  Item,        // one to-do, open or done
  DoneHeader,  // "Done" and "Clear done", above the done items
};
Q_ENUM_NS(Kind)

}  // namespace TodoRowKind

struct TodoRow {
  TodoRowKind::Kind kind = TodoRowKind::Kind::Item;
  std::string key;
  std::string text;
  bool done = false;
  std::string assignee;
  std::string source;
  std::string conversation;

  bool operator==(const TodoRow&) const = default;
};

// The to-do panel's rows: the open items that pass the person filter in list order, then, when any done
// item passes, the done header and the done items in list order. A new list replaces the rows with the row
// signals (KeyedRows), so a new to-do or a person given leaves the other rows, and their keyboard focus, as
// they are. Main thread.
class TodoRows : public orvik::KeyedRows<TodoRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by TodoPanelView")

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,
    KeyRole,             // the item's id text; "done" for the header
    TextRole,            // the to-do as written
    DoneRole,
    AssigneeRole,        // "" for the user's own
    SourceRole,          // the line that says where it came from, "" when there is none
    ConversationRole,    // the id text of the chat that line goes back to, "" when there is none
  };

  using KeyedRows::KeyedRows;

  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Where a to-do came from: the line and the chat's id text, each "" for none.
  using Origin = std::function<std::pair<std::string, std::string>(const sundrelane::TodoItem&)>;

  // Shows `todos` under `filter` (see passesFilter), each with its `origin`.
  void show(const std::vector<sundrelane::TodoItem>& todos, const std::optional<std::string>& filter,
            const Origin& origin);
};

}  // namespace orvik
