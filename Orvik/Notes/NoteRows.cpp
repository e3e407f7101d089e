#include "NoteRows.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "AppModel/QmlValue.hpp"

namespace orvik {

int NoteRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant NoteRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KeyRole: return qmlvalue::text(row.texts->key);
    case TitleRole: return qmlvalue::text(row.texts->title);
    case PreviewRole: return qmlvalue::text(row.texts->preview);
    case EditedRole: return qmlvalue::text(row.texts->edited);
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
  // Which rows stay and which of the next are shown already, worked out before any row moves.
  std::vector<bool> staying(rows_.size());
  std::vector<bool> shown(next.size());
  {
    std::unordered_map<std::string_view, std::size_t> at;
    at.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) at.emplace(rows_[i].key(), i);
    for (std::size_t i = 0; i < next.size(); ++i) {
      const auto found = at.find(next[i].key());
      if (found == at.end()) continue;
      shown[i] = true;
      staying[found->second] = true;
    }
  }
  // Rows that left, a run of neighbours at a time, from the end so the positions before stay right.
  for (std::size_t end = rows_.size(); end > 0;) {
    if (staying[end - 1]) {
      --end;
      continue;
    }
    std::size_t begin = end - 1;
    while (begin > 0 && !staying[begin - 1]) --begin;
    beginRemoveRows({}, static_cast<int>(begin), static_cast<int>(end - 1));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(begin), rows_.begin() + static_cast<std::ptrdiff_t>(end));
    endRemoveRows();
    end = begin;
  }
  // Then, place by place, the row that belongs there: kept, a run of new rows, or moved up from further
  // down. Rows keep their order under a new filter, so only an edit or a pin moves one.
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
    if (i < rows_.size() && rows_[i].key() == next[i].key()) {
      if (rows_[i] != next[i]) {
        rows_[i] = std::move(next[i]);
        if (changedFrom == none) changedFrom = i;
      } else {
        flushChanged(i);
      }
      continue;
    }
    flushChanged(i);
    if (!shown[i]) {
      std::size_t end = i + 1;
      while (end < next.size() && !shown[end]) ++end;
      beginInsertRows({}, static_cast<int>(i), static_cast<int>(end - 1));
      rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(i)),
                   std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
      endInsertRows();
      i = end - 1;
      continue;
    }
    const auto found = std::find_if(rows_.begin() + static_cast<std::ptrdiff_t>(i), rows_.end(),
                                    [&](const Row& row) { return row.key() == next[i].key(); });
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
