#include "Base/RichTextModel.hpp"

#include <QVariantMap>


namespace orvik {

RichTextModel::RichTextModel(const QColor& linkColour, QObject* parent)
    : SplicedListModel(parent), growing_(linkColour) {}

void RichTextModel::setText(std::string_view markdown) {
  RichTextBlocks::Growing::Update update = growing_.update(markdown);
  text_.assign(markdown);
  show(update.from, update.blocks);
}

void RichTextModel::setLinkColour(const QColor& colour) {
  growing_ = RichTextBlocks::Growing(colour);
  const RichTextBlocks::Growing::Update update = growing_.update(text_);
  show(update.from, update.blocks);
}

RichTextModel::BlockKind RichTextModel::kindOf(const QVariant& block) {
  const QString kind = block.toMap().value(QStringLiteral("kind")).toString();
  if (kind == u"heading") return Heading;
  if (kind == u"list") return List;
  if (kind == u"code") return Code;
  if (kind == u"quote") return Quote;
  if (kind == u"table") return Table;
  if (kind == u"rule") return Rule;
  return Paragraph;
}

void RichTextModel::show(qsizetype from, const QVariantList& blocks) {
  spliceVariants(blocks_, from, blocks, rowSteps(BlockRole), sameKind);
}

int RichTextModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(blocks_.size());
}

QVariant RichTextModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role == BlockRole) return blocks_[index.row()];
  if (role == KindRole) return kindOf(blocks_[index.row()]);
  return {};
}

}  // namespace orvik
