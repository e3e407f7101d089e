/*
 * Turns a list of to-dos into one flat list of rows and serves it to QML by role. show() builds
 * the whole next list and hands it to replaceRows(), while data() only reads the row that rowAt()
 * finds.
 */
#include "TodoRows.hpp"

#include <iterator>

#include "AppModel/QmlValue.hpp"

namespace orvik {

using namespace sundrelane;

QVariant TodoRows::data(const QModelIndex& index, int role) const {
  const TodoRow* found = rowAt(index);
  // An index without a row gives an invalid QVariant, the same answer as an unknown role.
  if (!found) return {};
  const TodoRow& row = *found;
  switch (role) {
    case KindRole: return QVariant::fromValue(row.kind);
    case KeyRole: return qmlvalue::text(row.key);
    case TextRole: return qmlvalue::text(row.text);
    case DoneRole: return row.done;
    case AssigneeRole: return qmlvalue::text(row.assignee);
    case SourceRole: return qmlvalue::text(row.source);
    case ConversationRole: return qmlvalue::text(row.conversation);
    default: return {};
  }
}

QHash<int, QByteArray> TodoRows::roleNames() const {
  return {{KindRole, "kind"},         {KeyRole, "key"},         {TextRole, "text"},
          {DoneRole, "done"},         {AssigneeRole, "assignee"}, {SourceRole, "source"},
          {ConversationRole, "conversation"}};
}

void TodoRows::show(const std::vector<TodoItem>& todos, const std::optional<std::string>& filter,
                    const Origin& origin) {
  // Filling two lists in one pass keeps each group's order without a sort: open A, done B, open C
  // become A, C, header, B.
  std::vector<TodoRow> open, done;
  for (const TodoItem& item : todos) {
    if (!passesFilter(item, filter)) continue;
    auto [line, chat] = origin(item);
    TodoRow row{TodoRowKind::Kind::Item, item.id.string(),    item.text,      item.done,
                item.assignee.value_or(""), std::move(line), std::move(chat)};
    (item.done ? done : open).push_back(std::move(row));
  }
  std::vector<TodoRow> next = std::move(open);
  if (!done.empty()) {
    // The key is the same on each call, unlike the items' keys, which come from their ids.
    next.push_back(TodoRow{TodoRowKind::Kind::DoneHeader, "done", {}, true, {}, {}, {}});
    next.insert(next.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
  }

  replaceRows(std::move(next));
}

}  // namespace orvik
