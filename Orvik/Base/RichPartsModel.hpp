#pragma once

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Base/RichTextBlocks.hpp"
#include "Base/VariantSplice.hpp"

namespace orvik {

// The items of a list block or the cells of a table block (RichTextBlocks::blocks) as a list for a
// Repeater, with one "part" role. New parts change only the parts that differ (spliceVariants), so a list
// or table that grows at its end while a reply streams keeps the items of its other parts instead of
// making them all again. Main thread only.
class RichPartsModel : public orvik::SplicedListModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QList<orvik::RichPart> parts READ parts WRITE setParts NOTIFY partsChanged)

 public:
  enum Roles { PartRole = Qt::UserRole + 1 };

  explicit RichPartsModel(QObject* parent = nullptr) : SplicedListModel(parent) {}

  QList<RichPart> parts() const;
  void setParts(const QList<RichPart>& parts);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override { return {{PartRole, "part"}}; }

  Q_SIGNAL void partsChanged();

 private:
  QVariantList parts_;  // each a RichPart
};

}  // namespace orvik
