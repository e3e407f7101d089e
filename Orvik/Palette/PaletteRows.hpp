#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "PaletteState.hpp"

namespace orvik {

// The rows the palette shows for its query, in display order, each with whether a section header goes
// before it and its number badge. A new query gives a new list, so each change replaces the rows whole.
// Main thread only.
class PaletteRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by PaletteView")

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    SectionRole,     // the section's name
    HeaderRole,      // whether the section's name shows above the row: the first row, or a new section
    TitleRole,
    SubtitleRole,    // empty for none
    IconRole,
    ShortcutRole,    // empty for none
    BadgeRole,       // "Ctrl+1" to "Ctrl+9" on the first nine rows; empty below
    BadgeHelpRole,   // what the badge's key does
  };

  explicit PaletteRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void replace(std::vector<PaletteState::Item> items);
  const std::vector<PaletteState::Item>& items() const noexcept { return items_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<PaletteState::Item> items_;
};

}  // namespace orvik
