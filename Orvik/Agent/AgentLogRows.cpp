/*
 * Publishes one agent run's log as list rows, keeping a count of the rows already announced to the
 * view. Switching runs resets the whole list, while each logAppended signal grows it at the end.
 */
#include "AgentLogRows.hpp"

#include "AppModel/QmlValue.hpp"

namespace orvik {

void AgentLogRows::show(AgentRun* run) {
  if (run == run_) return;
  beginResetModel();
  QObject::disconnect(following_);
  run_ = run;
  shown_ = run ? static_cast<int>(run->log().size()) : 0;
  if (run) following_ = connect(run, &AgentRun::logAppended, this, &AgentLogRows::linesAdded);
  endResetModel();
}

void AgentLogRows::linesAdded() {
  const int count = run_ ? static_cast<int>(run_->log().size()) : 0;
  if (count <= shown_) return;
  // The range is inclusive: with 2 rows shown and 3 lines logged it is 2 to 2. The count moves
  // between begin and end, so rowCount agrees with what the view was told.
  beginInsertRows({}, shown_, count - 1);
  shown_ = count;
  endInsertRows();
}

int AgentLogRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

QVariant AgentLogRows::data(const QModelIndex& index, int role) const {
  if (!run_ || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const AgentLogLine& line = run_->log()[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KindRole: return static_cast<int>(line.kind);
    case TextRole: return qmlvalue::text(line.text);
    case IdRole: return toQml(line.id);
    default: return {};
  }
}

QHash<int, QByteArray> AgentLogRows::roleNames() const {
  return {{KindRole, "kind"}, {TextRole, "line"}, {IdRole, "lineID"}};
}

}  // namespace orvik
