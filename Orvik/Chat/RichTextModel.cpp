#include "Chat/RichTextModel.hpp"

namespace orvik {

void RichTextModel::setBlocks(const QVariantList& blocks) {
  const qsizetype shared = std::min(blocks_.size(), blocks.size());
  for (qsizetype i = 0; i < shared; ++i) {
    if (blocks_[i] == blocks[i]) continue;
    blocks_[i] = blocks[i];
    emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
  }
  if (blocks.size() > blocks_.size()) {
    beginInsertRows({}, static_cast<int>(blocks_.size()), static_cast<int>(blocks.size()) - 1);
    for (qsizetype i = blocks_.size(); i < blocks.size(); ++i) blocks_.append(blocks[i]);
    endInsertRows();
  } else if (blocks.size() < blocks_.size()) {
    beginRemoveRows({}, static_cast<int>(blocks.size()), static_cast<int>(blocks_.size()) - 1);
    blocks_.resize(blocks.size());
    endRemoveRows();
  }
  emit blocksChanged();
}

int RichTextModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(blocks_.size());
}

QVariant RichTextModel::data(const QModelIndex& index, int role) const {
  if (role != BlockRole || !index.isValid() || index.row() >= blocks_.size()) return {};
  return blocks_[index.row()];
}

}  // namespace orvik
