#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "Library/Workspace.hpp"

namespace orvik {

// The Library pane's rows, one per section in list order. A rename or a new description changes its row
// in place (so the field being typed in keeps its focus); only adding or removing a section rebuilds the
// list. Main thread only.
class SectionRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by LibraryPaneView")

 public:
  enum Role {
    NameRole = Qt::UserRole + 1,
    CaptionRole,      // "Folder: … · Starting structure: …"
    DescriptionRole,  // the description as stored, untrimmed; empty when none
    DefaultRole,      // the default description, shown as the field's placeholder
  };

  explicit SectionRows(QObject* parent = nullptr);

  // Shows `sections`, changing only what differs from the rows shown.
  void show(const std::vector<sundrelane::Workspace>& sections);
  // The section of `row`, or nullptr.
  const sundrelane::Workspace* at(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<sundrelane::Workspace> sections_;
};

}  // namespace orvik
