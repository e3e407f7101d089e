#include "Base/RichPartsModel.hpp"

namespace orvik {

void RichPartsModel::setParts(const QVariantList& parts) {
  if (parts == parts_) return;
  spliceVariants(parts_, 0, parts, rowSteps(PartRole));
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
