#pragma once

#include <QAbstractListModel>
#include <QVariantList>

#include <functional>

namespace orvik {

// The steps by which spliceVariants turns a shown list into another, for a list model to announce:
// `changed(i)` after item i was replaced in place; the remove and insert pairs around the items from
// `first` to `last` going or coming.
struct SpliceSteps {
  std::function<void(qsizetype i)> changed;
  std::function<void(qsizetype first, qsizetype last)> beginRemove;
  std::function<void()> endRemove;
  std::function<void(qsizetype first, qsizetype last)> beginInsert;
  std::function<void()> endInsert;
};

// Makes `items` the items of `shown` from index `from` on (the items before `from` stay), telling each
// step to `steps`: an item that differs from the one it follows is replaced in place while `inPlace`
// allows it (always when it is empty); from the first it does not allow on, the old items go and the new
// ones come. So a list that changes at its end changes only its changed items, and keeps the others'.
// Main thread or any other; never fails (std::bad_alloc aside).
void spliceVariants(QVariantList& shown, qsizetype from, const QVariantList& items, const SpliceSteps& steps,
                    const std::function<bool(const QVariant& was, const QVariant& now)>& inPlace = {});

// A list model whose rows are spliced as spliceVariants says.
class SplicedListModel : public QAbstractListModel {
 protected:
  using QAbstractListModel::QAbstractListModel;
  // The steps that announce a splice of this list's rows, `role` naming what changed in place.
  SpliceSteps rowSteps(int role);
};

}  // namespace orvik
