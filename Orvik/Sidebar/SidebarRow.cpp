/*
 * Serves a vector of sidebar rows to QML as a flat list model and swaps it for a newer vector in
 * place. `roleNames` and `data` share one set of roles, so a delegate reads the fields of a row by
 * name. `replaceRows` compares the two lists by key from both ends, replaces the stretch between,
 * then overwrites kept rows whose content differs. The vector changes only there, between the
 * model's begin and end calls or just ahead of `dataChanged`.
 */
#include "Sidebar/SidebarRow.hpp"

#include <algorithm>

namespace orvik {

namespace {

// A new role needs a case in `data` and a name in `roleNames` as well; without the name QML cannot
// reach it.
enum Role {
  kindRole = Qt::UserRole + 1,
  keyRole,
  targetRole,
  sectionRole,
  titleRole,
  iconRole,
  hintRole,
  detailRole,
  helpRole,
  depthRole,
  countRole,
  activeRole,
  expandableRole,
  openRole,
  keyMarkerRole,
  privateMarkerRole,
  incognitoMarkerRole,
};

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

int SidebarRowList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarRowList::data(const QModelIndex& index, int role) const {
  // An index outside the list gives an invalid QVariant.
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const SidebarRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case kindRole: return QVariant::fromValue(row.kind);
    case keyRole: return text(row.key);
    case targetRole: return text(row.target);
    case sectionRole: return text(row.section);
    case titleRole: return text(row.title);
    case iconRole: return text(row.icon);
    case hintRole: return text(row.hint);
    case detailRole: return text(row.detail);
    case helpRole: return text(row.help);
    case depthRole: return row.depth;
    case countRole: return row.count;
    case activeRole: return row.active;
    case expandableRole: return row.expandable;
    case openRole: return row.open;
    case keyMarkerRole: return row.keyMarker;
    case privateMarkerRole: return row.privateMarker;
    case incognitoMarkerRole: return row.incognitoMarker;
    default: return {};
  }
}

QHash<int, QByteArray> SidebarRowList::roleNames() const {
  return {{kindRole, "kind"},
          {keyRole, "rowKey"},
          {targetRole, "target"},
          {sectionRole, "section"},
          {titleRole, "title"},
          {iconRole, "icon"},
          {hintRole, "hint"},
          {detailRole, "detail"},
          {helpRole, "help"},
          {depthRole, "depth"},
          {countRole, "count"},
          {activeRole, "active"},
          {expandableRole, "expandable"},
          {openRole, "open"},
          {keyMarkerRole, "keyMarker"},
          {privateMarkerRole, "privateMarker"},
          {incognitoMarkerRole, "incognitoMarker"}};
}

// Old keys a b c d against new keys a x d give head 1 and tail 1: rows 1 to 2 are removed, one row
// is inserted at 1, and a and d stay.
void SidebarRowList::replaceRows(std::vector<SidebarRow> next) {
  const std::size_t oldSize = rows_.size(), newSize = next.size();
  std::size_t head = 0;
  while (head < oldSize && head < newSize && rows_[head].key == next[head].key) ++head;
  std::size_t tail = 0;
  // Both bounds leave out the rows already counted in `head`. Without them two equal lists would
  // count each row twice and the unsigned middle sizes below would wrap around.
  while (tail < oldSize - head && tail < newSize - head &&
         rows_[oldSize - 1 - tail].key == next[newSize - 1 - tail].key)
    ++tail;

  const std::size_t oldMiddle = oldSize - head - tail, newMiddle = newSize - head - tail;
  if (oldMiddle > 0) {
    // The last index is inclusive, so an empty middle has no valid range and must skip the signal.
    beginRemoveRows({}, static_cast<int>(head), static_cast<int>(head + oldMiddle - 1));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(head),
                rows_.begin() + static_cast<std::ptrdiff_t>(head + oldMiddle));
    endRemoveRows();
  }
  if (newMiddle > 0) {
    beginInsertRows({}, static_cast<int>(head), static_cast<int>(head + newMiddle - 1));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(head), next.begin() + static_cast<std::ptrdiff_t>(head),
                 next.begin() + static_cast<std::ptrdiff_t>(head + newMiddle));
    endInsertRows();
  }

  // The kept rows now stand at the same index in both lists; their changed content is announced in runs.
  const auto announceChanges = [&](std::size_t from, std::size_t to) {
    // If rows 0, 2 and 3 of five differ, this emits the ranges 0 to 0 and 2 to 3. A run is written
    // before its signal, so a view that reads back at once gets the new content.
    for (std::size_t i = from; i < to;) {
      if (rows_[i] == next[i]) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < to && !(rows_[j] == next[j])) {
        rows_[j] = std::move(next[j]);
        ++j;
      }
      emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(j - 1)));
      i = j;
    }
  };
  // The two calls go around the inserted rows, which the insert signal has already announced.
  announceChanges(0, head);
  announceChanges(head + newMiddle, newSize);
}

}  // namespace orvik
