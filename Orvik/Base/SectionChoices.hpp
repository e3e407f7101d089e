#pragma once

#include <QtQml/qqmlregistration.h>

#include <string>

#include "Base/KeyedRows.hpp"
#include "Library/Workspace.hpp"

namespace orvik {

// A Library section something can be saved into.
struct SectionChoice {
  std::string key;  // the section's id text
  std::string name;
  bool operator==(const SectionChoice&) const = default;
};

// The Library sections a page offers to save into, in order. Main thread.
class SectionChoices : public orvik::KeyedRows<SectionChoice> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by a page's view model")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { KeyRole = Qt::UserRole + 1, NameRole };

  explicit SectionChoices(QObject* parent = nullptr);

  int count() const { return rowCount(); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(std::vector<SectionChoice> rows);
  // Shows `sections` in their order.
  void show(const std::vector<sundrelane::Workspace>& sections);

  Q_SIGNAL void countChanged();
};

}  // namespace orvik
