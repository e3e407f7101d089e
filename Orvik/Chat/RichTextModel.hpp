#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvik {

// The blocks of one rendered text as a list for a Repeater, so that a new block list (a streamed answer
// that grew) changes only the blocks that differ: the unchanged ones keep their items, the changed ones
// are updated in place and new ones are added at the end. Main thread only.
class RichTextModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT

  // RichTextBlocks::blocks of the text.
  Q_PROPERTY(QVariantList blocks READ blocks WRITE setBlocks NOTIFY blocksChanged)

 public:
  enum Roles { BlockRole = Qt::UserRole + 1 };

  using QAbstractListModel::QAbstractListModel;

  QVariantList blocks() const { return blocks_; }
  void setBlocks(const QVariantList& blocks);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override { return {{BlockRole, "block"}}; }

  Q_SIGNAL void blocksChanged();

 private:
  QVariantList blocks_;
};

}  // namespace orvik
