#include "TodoRows.hpp"

#include <iterator>

#include "AppModel/QmlValue.hpp"

namespace orvik {

using namespace sundrelane;

int TodoRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant TodoRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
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

void TodoRows::show(const std::vector<TodoItem>& todos, const std::optional<std::string>& filter) {
  std::vector<Row> open, done;
  for (const TodoItem& item : todos) {
    if (!passesFilter(item, filter)) continue;
    Row row{TodoRowKind::Kind::Item,       item.id.string(),
            item.text,                     item.done,
            item.assignee.value_or(""),    item.source.value_or(""),
            item.conversationID ? item.conversationID->string() : std::string()};
    (item.done ? done : open).push_back(std::move(row));
  }
  std::vector<Row> next = std::move(open);
  if (!done.empty()) {
    next.push_back(Row{TodoRowKind::Kind::DoneHeader, "done", {}, true, {}, {}, {}});
    next.insert(next.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
  }

  // Keep the rows whose keys stand the same at both ends; replace the ones between.
  const std::size_t oldSize = rows_.size(), newSize = next.size();
  std::size_t head = 0, tail = 0;
  while (head < oldSize && head < newSize && rows_[head].key == next[head].key) ++head;
  while (tail < oldSize - head && tail < newSize - head && rows_[oldSize - 1 - tail].key == next[newSize - 1 - tail].key)
    ++tail;
  if (oldSize - head - tail > 0) {
    beginRemoveRows({}, static_cast<int>(head), static_cast<int>(oldSize - tail - 1));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(head),
                rows_.begin() + static_cast<std::ptrdiff_t>(oldSize - tail));
    endRemoveRows();
  }
  if (newSize - head - tail > 0) {
    beginInsertRows({}, static_cast<int>(head), static_cast<int>(newSize - tail - 1));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(head), next.begin() + static_cast<std::ptrdiff_t>(head),
                 next.begin() + static_cast<std::ptrdiff_t>(newSize - tail));
    endInsertRows();
  }
  for (std::size_t i = 0; i < newSize; ++i) {
    if (rows_[i] == next[i]) continue;
    rows_[i] = std::move(next[i]);
    emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
  }
}

}  // namespace orvik
