/*
 * Keeps a copy of the sections as a flat list model and works out their texts when a view asks.
 * show() updates row by row if the ids are the same in the same order; any other list, even one
 * with a single section added, resets the model.
 */
#include "SectionRows.hpp"

#include <algorithm>

#include "AppModel/QmlValue.hpp"
#include "Settings/LibraryPaneTexts.hpp"

namespace orvik {

using namespace sundrelane;

SectionRows::SectionRows(QObject* parent) : QAbstractListModel(parent) {}

void SectionRows::show(const std::vector<Workspace>& sections) {
  // Both ends of both lists are given, so lists of different lengths compare unequal and neither
  // is read past its end.
  const bool sameRows = std::equal(sections.begin(), sections.end(), sections_.begin(), sections_.end(),
                                   [](const Workspace& a, const Workspace& b) { return a.id == b.id; });
  if (!sameRows) {
    beginResetModel();
    sections_ = sections;
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Ids and count match by now, so a difference is an edit to the same section, and its row
    // stays in place.
    if (sections[i] == sections_[i]) continue;
    sections_[i] = sections[i];
    emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
  }
}

// The pointer leads into sections_, so it must not be kept across a show().
const Workspace* SectionRows::at(int row) const {
  return row >= 0 && row < rowCount() ? &sections_[static_cast<std::size_t>(row)] : nullptr;
}

int SectionRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(sections_.size());
}

QVariant SectionRows::data(const QModelIndex& index, int role) const {
  // Turns away an invalid or out-of-range index before sections_ is read.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const Workspace& section = sections_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case NameRole: return qmlvalue::text(section.name);
    case CaptionRole: return qmlvalue::text(LibraryPaneTexts::folderCaption(section.folderName, section.templateID));
    // A section with no description gives an empty text here; the default has a role of its own,
    // so a view can tell the two apart.
    case DescriptionRole: return qmlvalue::text(section.description.value_or(""));
    case DefaultRole: return qmlvalue::text(Workspace::defaultDescription(section.templateID, section.name));
    default: return {};
  }
}

QHash<int, QByteArray> SectionRows::roleNames() const {
  return {{NameRole, "name"}, {CaptionRole, "caption"}, {DescriptionRole, "description"}, {DefaultRole, "defaultDescription"}};
}

}  // namespace orvik
