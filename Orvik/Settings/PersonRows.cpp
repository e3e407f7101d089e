/*
 * Keeps a copy of the people as a flat list model and signals as little as it can when they
 * change. show() compares ids first: if the rows shown begin the new list, edited rows are
 * signalled singly and the rest are inserted at the end, otherwise the model is reset.
 */
#include "Settings/PersonRows.hpp"

#include <algorithm>

#include "AppModel/QmlValue.hpp"

namespace orvik {

using namespace sundrelane;

PersonRows::PersonRows(QObject* parent) : QAbstractListModel(parent) {}

void PersonRows::show(const std::vector<Persona>& people) {
  const auto sameID = [](const Persona& a, const Persona& b) { return a.id == b.id; };
  const std::size_t kept = std::min(people.size(), people_.size());
  // With A and B shown, the ids A, B, C count as grown and only C is inserted, while A, C or A
  // alone resets the list. An empty model always counts as grown.
  const bool grown = people.size() >= people_.size() &&
                     std::equal(people_.begin(), people_.end(), people.begin(), people.begin() + static_cast<std::ptrdiff_t>(kept), sameID);
  if (!grown) {
    beginResetModel();
    people_ = people;
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < kept; ++i) {
    // The ids already match here, so a difference is an edit to the same person.
    if (people[i] == people_[i]) continue;
    people_[i] = people[i];
    emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
  }
  if (people.size() == kept) return;
  // Both row numbers are inclusive: growing from 2 rows to 3 announces 2 to 2.
  beginInsertRows({}, static_cast<int>(kept), static_cast<int>(people.size()) - 1);
  people_.insert(people_.end(), people.begin() + static_cast<std::ptrdiff_t>(kept), people.end());
  endInsertRows();
}

// The pointer leads into people_, so it must not be kept across a show().
const Persona* PersonRows::at(int row) const {
  return row >= 0 && row < rowCount() ? &people_[static_cast<std::size_t>(row)] : nullptr;
}

int PersonRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(people_.size());
}

QVariant PersonRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const Persona& person = people_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case NameRole: return qmlvalue::text(person.name);
    case AddressRole: return qmlvalue::text(person.address);
    case AboutRole: return qmlvalue::text(person.about);
    default: return {};
  }
}

QHash<int, QByteArray> PersonRows::roleNames() const {
  return {{NameRole, "name"}, {AddressRole, "address"}, {AboutRole, "about"}};
}

}  // namespace orvik
