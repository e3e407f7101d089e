/*
 * Presents the sidebar places as list rows and passes the user's edits on to the preferences and
 * the settings state. order_ and shown_ run in parallel, one entry per row, so each insertion,
 * removal or move must change both between the same begin and end signals. The edits never write
 * to the rows: update() does that, run by the preferences' change signals and whenever the state
 * is replaced.
 */
#include "Settings/PlaceRows.hpp"

#include <algorithm>
#include <set>

#include "AppModel/QmlValue.hpp"
#include "Navigation/SidebarTexts.hpp"
#include "Navigation/TabOrder.hpp"
#include "Settings/AppearanceSettings.hpp"

namespace orvik {

using sundrelane::SidebarTab;

PlaceRows::PlaceRows(QObject* parent) : QAbstractListModel(parent) {}

void PlaceRows::setModel(SettingsState* state) {
  if (!link_.follow(state)) return;
  if (state)
    for (auto changed : {&Preferences::tabOrderChanged, &Preferences::hiddenTabsChanged})
      link_.keep(connect(&state->preferences(), changed, this, &PlaceRows::update));
  // Without a state the wanted order is empty, so this removes every row.
  update();
  emit modelChanged();
}

QString PlaceRows::defaultOrderText() {
  return QString::fromStdString(sundrelane::AppearanceSettings::defaultOrderText());
}

void PlaceRows::update() {
  std::vector<SidebarTab> next;
  std::set<SidebarTab> hidden;
  if (link_) {
    next = link_->preferences().tabOrder();
    hidden = link_->preferences().hiddenTabs();
  }
  // Rows that are no longer listed go first; an order changed by one drag moves that one row; any other
  // change moves each wanted place up into its index.
  for (int i = static_cast<int>(order_.size()) - 1; i >= 0; --i) {
    // The loop runs from the last row down, so erasing one does not shift those still to be
    // checked.
    if (std::find(next.begin(), next.end(), order_[static_cast<std::size_t>(i)]) != next.end()) continue;
    beginRemoveRows({}, i, i);
    order_.erase(order_.begin() + i);
    shown_.erase(shown_.begin() + i);
    endRemoveRows();
  }
  // Comes before the loop below because that one only moves rows up: turning A B C D into B C D A
  // would take it three moves, where this takes one.
  moveOneRow(next);
  for (std::size_t i = 0; i < next.size(); ++i) {
    // Rows before i already match next, so the search starts at i.
    const auto at = std::find(order_.begin() + static_cast<std::ptrdiff_t>(std::min(i, order_.size())), order_.end(), next[i]);
    const int to = static_cast<int>(i);
    if (at == order_.end()) {
      beginInsertRows({}, to, to);
      order_.insert(order_.begin() + to, next[i]);
      // A new row gets its current state at once, which leaves the last loop nothing to signal for
      // it.
      shown_.insert(shown_.begin() + to, !hidden.contains(next[i]));
      endInsertRows();
      continue;
    }
    const int from = static_cast<int>(at - order_.begin());
    if (from == to) continue;
    // The row found lies below its place here, so `to` is both the row it is put before and the
    // index it ends at.
    beginMoveRows({}, from, from, {}, to);
    // The row takes its old state along; if that has changed too, the last loop sees the
    // difference and signals it.
    const bool wasShown = shown_[static_cast<std::size_t>(from)];
    order_.erase(order_.begin() + from);
    shown_.erase(shown_.begin() + from);
    order_.insert(order_.begin() + to, next[i]);
    shown_.insert(shown_.begin() + to, wasShown);
    endMoveRows();
  }
  // Runs once the order is settled, so the index signalled is the row's final one.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const bool shown = !hidden.contains(order_[i]);
    if (shown_[i] == shown) continue;
    shown_[i] = shown;
    const QModelIndex changed = index(static_cast<int>(i));
    emit dataChanged(changed, changed, {ShownRole});
  }
}

void PlaceRows::moveOneRow(const std::vector<SidebarTab>& next) {
  // Returning without a move, here or when neither case below fits, leaves the change to the loop
  // in update().
  if (next.size() != order_.size()) return;
  const auto [firstOld, firstNew] = std::mismatch(order_.begin(), order_.end(), next.begin());
  if (firstOld == order_.end()) return;
  const auto p = static_cast<int>(firstOld - order_.begin());
  // The orders are known to differ somewhere, so this backward scan stops at p at the latest. Rows
  // outside p to q are the same in both.
  int q = static_cast<int>(order_.size()) - 1;
  while (order_[static_cast<std::size_t>(q)] == next[static_cast<std::size_t>(q)]) --q;
  const auto span = [](const std::vector<SidebarTab>& list, int from, int to) {
    return std::vector<SidebarTab>(list.begin() + from, list.begin() + to);
  };
  const auto up = static_cast<std::size_t>(p), down = static_cast<std::size_t>(q);
  // For A B C D becoming A C D B, p is 1 and q is 3: B stands at p before and at q after, and C D
  // between them is unchanged. Qt counts the destination with the row still in place, so landing
  // at 3 is announced as 4. Swapped neighbours fit both cases and are taken here.
  if (order_[up] == next[down] && span(order_, p + 1, q + 1) == span(next, p, q)) {
    // Row p moved down to q.
    beginMoveRows({}, p, p, {}, q + 1);
    std::rotate(order_.begin() + p, order_.begin() + p + 1, order_.begin() + q + 1);
    std::rotate(shown_.begin() + p, shown_.begin() + p + 1, shown_.begin() + q + 1);
    endMoveRows();
  } else if (order_[down] == next[up] && span(order_, p, q) == span(next, p + 1, q + 1)) {
    // Row q moved up to p.
    beginMoveRows({}, q, q, {}, p);
    // Brings row q to the front of the stretch and pushes the others one down: A B C D with p 1
    // and q 3 becomes A D B C.
    std::rotate(order_.begin() + p, order_.begin() + q, order_.begin() + q + 1);
    std::rotate(shown_.begin() + p, shown_.begin() + q, shown_.begin() + q + 1);
    endMoveRows();
  }
}

int PlaceRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

QVariant PlaceRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const SidebarTab tab = order_[row];
  switch (role) {
    case TabRole: return qmlvalue::text(sundrelane::rawValue(tab));
    case TitleRole: return qmlvalue::text(sundrelane::SidebarTexts::placeTitle(tab));
    case IconRole: return qmlvalue::text(sundrelane::SidebarTexts::placeIcon(tab));
    case KeysRole: return qmlvalue::text(sundrelane::SidebarTexts::placeKeys(tab));
    case ShownRole: return static_cast<bool>(shown_[row]);
    // The text a dragged row carries, which drop() reads back through TabDrag.
    case PayloadRole: return QString::fromStdString(sundrelane::TabDrag::ofPlace(std::string(sundrelane::rawValue(tab))).payload());
    default: return {};
  }
}

QHash<int, QByteArray> PlaceRows::roleNames() const {
  return {{TabRole, "tab"},     {TitleRole, "title"}, {IconRole, "icon"},
          {KeysRole, "keys"},   {ShownRole, "shown"}, {PayloadRole, "payload"}};
}

void PlaceRows::setShown(const QString& tab, bool shown) {
  const auto place = sundrelane::fromRawValue<SidebarTab>(tab.toStdString());
  if (!place || !link_) return;
  // The set is copied, changed and handed back whole, since only the setter changes the
  // preferences.
  auto hidden = link_->preferences().hiddenTabs();
  if (shown) hidden.erase(*place);
  else hidden.insert(*place);
  link_->preferences().setHiddenTabs(std::move(hidden));
}

bool PlaceRows::drop(const QString& payload, const QString& target) {
  const auto moving = sundrelane::TabDrag::sidebarPlace(payload.toStdString());
  const auto onto = sundrelane::fromRawValue<SidebarTab>(target.toStdString());
  // A row dropped on itself passes this test too and is accepted.
  if (!moving || !onto || !link_) return false;
  link_->moveTab(*moving, *onto);
  return true;
}

void PlaceRows::moveBy(const QString& tab, int step) {
  const auto place = sundrelane::fromRawValue<SidebarTab>(tab.toStdString());
  // For an unknown text `place` is empty, which equals no row, so the search ends at end().
  const auto at = std::find(order_.begin(), order_.end(), place);
  if (!place || at == order_.end() || !link_) return;
  // The row at this index becomes the target of the move. With A B C, moving A by 1 targets B,
  // while moving C by 1 gives 3, past the end, and nothing happens.
  const auto index = (at - order_.begin()) + step;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(order_.size())) return;
  link_->moveTab(std::string(sundrelane::rawValue(*place)), order_[static_cast<std::size_t>(index)]);
}

void PlaceRows::resetOrder() {
  if (link_) link_->preferences().setTabOrder(sundrelane::defaultSidebarOrder());
}

}  // namespace orvik
