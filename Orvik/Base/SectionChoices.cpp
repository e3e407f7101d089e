#include "Base/SectionChoices.hpp"

#include "AppModel/QmlValue.hpp"

namespace orvik {

SectionChoices::SectionChoices(QObject* parent) : KeyedRows(parent) {}

QVariant SectionChoices::data(const QModelIndex& index, int role) const {
  const SectionChoice* row = rowAt(index);
  if (row == nullptr) return {};
  switch (role) {
    case KeyRole: return qmlvalue::text(row->key);
    case NameRole:
    case Qt::DisplayRole: return qmlvalue::text(row->name);
    default: return {};
  }
}

QHash<int, QByteArray> SectionChoices::roleNames() const { return {{KeyRole, "key"}, {NameRole, "name"}}; }

void SectionChoices::show(std::vector<SectionChoice> rows) {
  const int before = count();
  replaceRows(std::move(rows));
  if (count() != before) emit countChanged();
}

void SectionChoices::show(const std::vector<sundrelane::Workspace>& sections) {
  std::vector<SectionChoice> rows;
  rows.reserve(sections.size());
  for (const sundrelane::Workspace& section : sections) rows.push_back({section.id.string(), section.name});
  show(std::move(rows));
}

}  // namespace orvik
