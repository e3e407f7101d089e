#include "Base/RichPartsModel.hpp"

namespace orvik {

QList<RichPart> RichPartsModel::parts() const {
  QList<RichPart> out;
  out.reserve(parts_.size());
  for (const QVariant& part : parts_) out.append(part.value<RichPart>());
  return out;
}

void RichPartsModel::setParts(const QList<RichPart>& parts) {
  QVariantList items;
  items.reserve(parts.size());
  for (const RichPart& part : parts) items.append(QVariant::fromValue(part));
  if (items == parts_) return;
  spliceVariants(parts_, 0, items, rowSteps(PartRole));
  emit partsChanged();
}

int RichPartsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(parts_.size());
}

QVariant RichPartsModel::data(const QModelIndex& index, int role) const {
  if (role != PartRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  return parts_[index.row()];
}

}  // namespace orvik
