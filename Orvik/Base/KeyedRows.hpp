#pragma once

#include <QAbstractListModel>

#include <cstddef>
#include <utility>
#include <vector>

namespace orvik {

// A list model whose rows (values with a `key` and equality) are replaced by a newer list with the row
// signals: rows that keep their key at the start and at the end stay (announced by dataChanged when their
// content differs), and only the rows between are removed and inserted. So a change moves only the rows it
// touches and a view keeps its delegates and their focus. Main thread.
template <class Row>
class KeyedRows : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }

  const std::vector<Row>& rows() const noexcept { return rows_; }

  // The row whose key is `key`, or -1.
  template <class Key>
  int rowOfKey(const Key& key) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].key == key) return static_cast<int>(i);
    return -1;
  }

 protected:
  // The row at `index`, or nullptr for an index outside the list.
  const Row* rowAt(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return nullptr;
    return &rows_[static_cast<std::size_t>(index.row())];
  }

  void replaceRows(std::vector<Row> next) {
    const std::size_t oldSize = rows_.size(), newSize = next.size();
    std::size_t head = 0, tail = 0;
    while (head < oldSize && head < newSize && rows_[head].key == next[head].key) ++head;
    while (tail < oldSize - head && tail < newSize - head &&
           rows_[oldSize - 1 - tail].key == next[newSize - 1 - tail].key)
      ++tail;
    if (oldSize - head - tail > 0) {
      beginRemoveRows({}, static_cast<int>(head), static_cast<int>(oldSize - tail - 1));
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(head),
                  rows_.begin() + static_cast<std::ptrdiff_t>(oldSize - tail));
      endRemoveRows();
    }
    if (newSize - head - tail > 0) {
      beginInsertRows({}, static_cast<int>(head), static_cast<int>(newSize - tail - 1));
      rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(head), next.begin() + static_cast<std::ptrdiff_t>(head),
                   next.begin() + static_cast<std::ptrdiff_t>(newSize - tail));
      endInsertRows();
    }
    for (std::size_t i = 0; i < newSize; ++i) {
      if (rows_[i] == next[i]) continue;
      rows_[i] = std::move(next[i]);
      emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
    }
  }

 private:
  std::vector<Row> rows_;
};

}  // namespace orvik
