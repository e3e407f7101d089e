#include "Base/VariantSplice.hpp"

#include <algorithm>

namespace orvik {

void spliceVariants(QVariantList& shown, qsizetype from, const QVariantList& items, const SpliceSteps& steps,
                    const std::function<bool(const QVariant& was, const QVariant& now)>& inPlace) {
  const qsizetype wanted = from + items.size();
  qsizetype kept = std::min(shown.size(), wanted);
  if (inPlace) {
    for (qsizetype i = from; i < kept; ++i)
      if (!inPlace(shown[i], items[i - from])) kept = i;
  }
  for (qsizetype i = from; i < kept; ++i) {
    const QVariant& item = items[i - from];
    if (shown[i] == item) continue;
    shown[i] = item;
    steps.changed(i);
  }
  if (shown.size() > kept) {
    steps.beginRemove(kept, shown.size() - 1);
    shown.resize(kept);
    steps.endRemove();
  }
  if (wanted > kept) {
    steps.beginInsert(kept, wanted - 1);
    for (qsizetype i = kept; i < wanted; ++i) shown.append(items[i - from]);
    steps.endInsert();
  }
}

SpliceSteps SplicedListModel::rowSteps(int role) {
  return {.changed = [this, role](qsizetype i) {
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at, {role});
          },
          .beginRemove = [this](qsizetype first, qsizetype last) {
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
          },
          .endRemove = [this] { endRemoveRows(); },
          .beginInsert = [this](qsizetype first, qsizetype last) {
            beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
          },
          .endInsert = [this] { endInsertRows(); }};
}

}  // namespace orvik
