#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "Mail/Mailbox.hpp"

namespace orvik {

// A people pane's rows, one per person of the practice mailbox or friend, in list order. An edit changes
// its row in place (so the field being typed in keeps its focus), an added person is a row inserted at the
// end, and anything else (a start over) rebuilds the list. Main thread only.
class PersonRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by a people pane")

 public:
  enum Role { NameRole = Qt::UserRole + 1, AddressRole, AboutRole };

  explicit PersonRows(QObject* parent = nullptr);

  // Shows `people`, changing only what differs from the rows shown.
  void show(const std::vector<sundrelane::Persona>& people);
  // The person of `row`, or nullptr.
  const sundrelane::Persona* at(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<sundrelane::Persona> people_;
};

}  // namespace orvik
