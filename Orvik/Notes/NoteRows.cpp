#include "NoteRows.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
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
  // Rows that left, a run of neighbours at a time, from the end so the positions before stay right.
  std::unordered_set<std::string_view> coming;
  coming.reserve(next.size());
  for (const Row& row : next) coming.insert(row.key);
  for (std::size_t end = rows_.size(); end > 0;) {
    if (coming.contains(rows_[end - 1].key)) {
      --end;
      continue;
    }
    std::size_t begin = end - 1;
    while (begin > 0 && !coming.contains(rows_[begin - 1].key)) --begin;
    beginRemoveRows({}, static_cast<int>(begin), static_cast<int>(end - 1));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(begin), rows_.begin() + static_cast<std::ptrdiff_t>(end));
    endRemoveRows();
    end = begin;
  }
  // Then, place by place, the row that belongs there: kept, a run of new rows, or moved up from further
  // down. Rows keep their order under a new filter, so only an edit or a pin moves one.
  // Copies: a key in rows_ moves, and is replaced, as rows are taken in.
  std::unordered_set<std::string> shown;
  shown.reserve(rows_.size());
  for (const Row& row : rows_) shown.insert(row.key);
  const auto changed = [this](std::size_t first, std::size_t last) {
    emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)));
  };
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t changedFrom = none;  // the start of the run of changed rows before i
  const auto flushChanged = [&](std::size_t i) {
    if (changedFrom != none) changed(changedFrom, i - 1);
    changedFrom = none;
  };
  for (std::size_t i = 0; i < next.size(); ++i) {
    if (i < rows_.size() && rows_[i].key == next[i].key) {
      if (rows_[i] != next[i]) {
        rows_[i] = std::move(next[i]);
        if (changedFrom == none) changedFrom = i;
      } else {
        flushChanged(i);
      }
      continue;
    }
    flushChanged(i);
    if (!shown.contains(next[i].key)) {
      std::size_t end = i + 1;
      while (end < next.size() && !shown.contains(next[end].key)) ++end;
      beginInsertRows({}, static_cast<int>(i), static_cast<int>(end - 1));
      rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(i)),
                   std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
      endInsertRows();
      i = end - 1;
      continue;
    }
    const auto found = std::find_if(rows_.begin() + static_cast<std::ptrdiff_t>(i), rows_.end(),
                                    [&](const Row& row) { return row.key == next[i].key; });
    const int from = static_cast<int>(found - rows_.begin());
    beginMoveRows({}, from, from, {}, static_cast<int>(i));
    Row moved = std::move(*found);
    rows_.erase(found);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), std::move(moved));
    endMoveRows();
    if (rows_[i] != next[i]) {
      rows_[i] = std::move(next[i]);
      changed(i, i);
    }
  }
  flushChanged(next.size());
}

}  // namespace orvik
