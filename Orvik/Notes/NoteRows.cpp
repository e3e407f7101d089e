#include "NoteRows.hpp"

#include <algorithm>
#include <unordered_set>

#include "AppModel/QmlValue.hpp"

namespace orvik {

int NoteRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant NoteRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KeyRole: return qmlvalue::text(row.key);
    case TitleRole: return qmlvalue::text(row.title);
    case PreviewRole: return qmlvalue::text(row.preview);
    case EditedRole: return qmlvalue::text(row.edited);
    case PinnedRole: return row.pinned;
    case PlainFileRole: return row.plainFile;
    case SelectedRole: return row.selected;
    default: return {};
  }
}

QHash<int, QByteArray> NoteRows::roleNames() const {
  return {{KeyRole, "key"},       {TitleRole, "title"},         {PreviewRole, "preview"}, {EditedRole, "edited"},
          {PinnedRole, "pinned"}, {PlainFileRole, "plainFile"}, {SelectedRole, "selected"}};
}

void NoteRows::show(std::vector<Row> next) {
  // Rows that left, from the end so the positions before stay right.
  std::unordered_set<std::string> keep;
  for (const Row& row : next) keep.insert(row.key);
  for (std::size_t i = rows_.size(); i-- > 0;) {
    if (keep.contains(rows_[i].key)) continue;
    beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    endRemoveRows();
  }
  // Then, place by place, the row that belongs there: moved up from further down, or new.
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (i < rows_.size() && rows_[i].key == next[i].key) {
      if (rows_[i] != next[i]) {
        rows_[i] = std::move(next[i]);
        emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
      }
      continue;
    }
    const auto found = std::find_if(rows_.begin() + static_cast<std::ptrdiff_t>(i), rows_.end(),
                                    [&](const Row& row) { return row.key == next[i].key; });
    if (found == rows_.end()) {
      beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
      rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), std::move(next[i]));
      endInsertRows();
      continue;
    }
    const int from = static_cast<int>(found - rows_.begin());
    beginMoveRows({}, from, from, {}, static_cast<int>(i));
    Row moved = std::move(*found);
    rows_.erase(found);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), std::move(moved));
    endMoveRows();
    if (rows_[i] != next[i]) {
      rows_[i] = std::move(next[i]);
      emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
    }
  }
}

}  // namespace orvik
