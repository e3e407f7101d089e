/*
 * Serves the palette's current items to QML as a flat list, converting texts only when a role is
 * read. A new list is swapped in between the begin and end of a model reset, so attached views
 * discard their rows and read again. Headers and badges are worked out from a row's position and
 * are not stored in the items.
 */
#include "PaletteRows.hpp"

#include "AppModel/QmlValue.hpp"
#include "Palette/PaletteTexts.hpp"

namespace orvik {

void PaletteRows::replace(std::vector<PaletteState::Item> items) {
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

int PaletteRows::rowCount(const QModelIndex& parent) const {
  // Items have no children, so a valid parent counts no rows.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant PaletteRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const PaletteState::Item& item = items_[row];
  switch (role) {
    case IdRole: return qmlvalue::text(item.id);
    case SectionRole: return qmlvalue::text(item.section);
    // Compares with the row above only, so a section that returns after another gets its header
    // again: A, A, B, A gives true, false, true, true.
    case HeaderRole: return row == 0 || items_[row - 1].section != item.section;
    case TitleRole: return qmlvalue::text(item.title);
    case SubtitleRole: return qmlvalue::text(item.subtitle.value_or(std::string()));
    case IconRole: return qmlvalue::text(item.icon);
    case ShortcutRole: return qmlvalue::text(item.shortcut.value_or(std::string()));
    case BadgeRole:
      // Rows count from 0 and badges from 1: row 8 gets number 9, row 9 an empty text.
      return row < 9 ? qmlvalue::text(sundrelane::PaletteTexts::badge(static_cast<int>(row) + 1)) : QString();
    case BadgeHelpRole:
      return row < 9 ? qmlvalue::text(sundrelane::PaletteTexts::badgeHelp(static_cast<int>(row) + 1)) : QString();
    default: return {};
  }
}

QHash<int, QByteArray> PaletteRows::roleNames() const {
  return {{IdRole, "itemId"},       {SectionRole, "section"},   {HeaderRole, "header"},
          {TitleRole, "title"},     {SubtitleRole, "subtitle"}, {IconRole, "icon"},
          {ShortcutRole, "shortcut"}, {BadgeRole, "badge"},     {BadgeHelpRole, "badgeHelp"}};
}

}  // namespace orvik
