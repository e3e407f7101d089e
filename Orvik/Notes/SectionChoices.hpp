#pragma once

#include <QtQml/qqmlregistration.h>

#include <string>

#include "Base/KeyedRows.hpp"

namespace orvik {

// A Library section a note can be saved into.
struct SectionChoice {
  std::string key;  // the section's id text
  std::string name;
  bool operator==(const SectionChoice&) const = default;
};

// The Library sections a note can be saved into, in order. Main thread.
class SectionChoices : public orvik::KeyedRows<SectionChoice> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by NotesPageView")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { KeyRole = Qt::UserRole + 1, NameRole };

  explicit SectionChoices(QObject* parent = nullptr);

  int count() const { return rowCount(); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(std::vector<SectionChoice> rows);

  Q_SIGNAL void countChanged();
};

}  // namespace orvik
