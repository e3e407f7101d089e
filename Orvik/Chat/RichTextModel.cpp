/*
 * Keeps a list model in step with growing markdown: both setters ask growing_ for the first block
 * to replace and the blocks from there on, and show() turns the difference into row signals.
 */
#include "Chat/RichTextModel.hpp"

#include <algorithm>

namespace orvik {

RichTextModel::RichTextModel(const QColor& linkColour, QObject* parent)
    : QAbstractListModel(parent), growing_(linkColour) {}

void RichTextModel::setText(std::string_view markdown) {
  RichTextBlocks::Growing::Update update = growing_.update(markdown);
  // Kept so that setLinkColour can render it again.
  text_.assign(markdown);
  show(update.from, update.blocks);
}

void RichTextModel::setLinkColour(const QColor& colour) {
  growing_ = RichTextBlocks::Growing(colour);
  const RichTextBlocks::Growing::Update update = growing_.update(text_);
  show(update.from, update.blocks);
}

void RichTextModel::show(qsizetype from, const QVariantList& blocks) {
  // With 4 blocks held, `from` 2 and 3 new blocks, this is 5: rows 2 and 3 are compared and row 4
  // is inserted.
  const qsizetype wanted = from + blocks.size();
  const qsizetype shared = std::min(blocks_.size(), wanted);
  for (qsizetype i = from; i < shared; ++i) {
    const QVariant& block = blocks[i - from];
    if (blocks_[i] == block) continue;
    blocks_[i] = block;
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at, {BlockRole});
  }
  if (wanted > blocks_.size()) {
    beginInsertRows({}, static_cast<int>(blocks_.size()), static_cast<int>(wanted) - 1);
    // `from` must not exceed the held count, or i - from starts negative.
    for (qsizetype i = blocks_.size(); i < wanted; ++i) blocks_.append(blocks[i - from]);
    endInsertRows();
  } else if (wanted < blocks_.size()) {
    // The range includes its last row, and is announced before blocks_ shrinks.
    beginRemoveRows({}, static_cast<int>(wanted), static_cast<int>(blocks_.size()) - 1);
    blocks_.resize(wanted);
    endRemoveRows();
  }
}

int RichTextModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children in a flat list.
  return parent.isValid() ? 0 : static_cast<int>(blocks_.size());
}

QVariant RichTextModel::data(const QModelIndex& index, int role) const {
  if (role != BlockRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  return blocks_[index.row()];
}

}  // namespace orvik
