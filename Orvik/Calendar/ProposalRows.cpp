/*
 * Keeps a flat list of proposals with a tick for each and, in a parallel vector, the person typed
 * for each. show() refills both together, so a row number means the same entry in rows_ and
 * people_. The view writes through setTicked() and setPerson(), and the owner reads the outcome
 * back by position with ticked() and person().
 */
#include "ProposalRows.hpp"

#include <algorithm>
#include <utility>

namespace orvik {

int ProposalRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ProposalRows::data(const QModelIndex& index, int role) const {
  // Turns away invalid, nested and out-of-range indexes, which makes the unchecked access to rows_
  // below valid.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case TitleRole: return row.title;
    case AssigneeRole: return row.assignee;
    case WhenRole: return row.when;
    case AlreadyRole: return row.already;
    case TickedRole: return row.ticked;
    default: return {};
  }
}

QHash<int, QByteArray> ProposalRows::roleNames() const {
  return {{TitleRole, "title"}, {AssigneeRole, "assignee"}, {WhenRole, "when"}, {AlreadyRole, "already"},
          {TickedRole, "ticked"}};
}

void ProposalRows::show(std::vector<Row> rows) {
  // Counted before the rows go, so the signal at the end is sent only when the number differs:
  // replacing three rows with two ticked by five with two ticked sends none.
  const int count = tickedCount();
  beginResetModel();
  rows_ = std::move(rows);
  people_.clear();
  // Must be filled before the reset ends, because views read the rows again then and people_ has
  // to match rows_ in length.
  for (const Row& row : rows_) people_.push_back(row.assignee);
  endResetModel();
  if (tickedCount() != count) emit tickedCountChanged();
}

int ProposalRows::tickedCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return row.ticked; }));
}

std::vector<std::size_t> ProposalRows::ticked() const {
  std::vector<std::size_t> out;
  for (std::size_t at = 0; at < rows_.size(); ++at)
    if (rows_[at].ticked) out.push_back(at);
  return out;
}

QString ProposalRows::person(std::size_t at) const { return at < people_.size() ? people_[at] : QString(); }

void ProposalRows::setTicked(int row, bool ticked) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  Row& changing = rows_[static_cast<std::size_t>(row)];
  if (changing.ticked == ticked) return;
  changing.ticked = ticked;
  emit dataChanged(index(row), index(row), {TickedRole});
  emit tickedCountChanged();
}

void ProposalRows::setPerson(int row, const QString& person) {
  if (row < 0 || static_cast<std::size_t>(row) >= people_.size()) return;
  people_[static_cast<std::size_t>(row)] = person;
}

}  // namespace orvik
