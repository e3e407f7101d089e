#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "AgentRun.hpp"

namespace orvik {

// The lines of one agent run's log, oldest first, for the sheet's log box. Lines are only ever added at
// the end, so each new line is one inserted row. Main thread only.
class AgentLogRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by AgentSheetView")

 public:
  // What a line reports; the log box picks its look by it.
  enum Kind { Step, Approval, Result, Problem, Note };
  Q_ENUM(Kind)

  enum Role { KindRole = Qt::UserRole + 1, TextRole, IdRole };

  explicit AgentLogRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // Shows the log of `run` (or none) from now on.
  void show(AgentRun* run);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  void linesAdded();

  QPointer<AgentRun> run_;
  int shown_ = 0;  // the rows published so far
  QMetaObject::Connection following_;
};

}  // namespace orvik
