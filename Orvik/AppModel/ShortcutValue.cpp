/*
 * Converts each item's two strings to Qt text in a fresh list; an empty span gives an empty list.
 */
#include "AppModel/ShortcutValue.hpp"

#include "AppModel/QmlValue.hpp"

namespace orvik {

QList<ShortcutValue> shortcutValues(std::span<const sundrelane::ShortcutList::Item> items) {
  QList<ShortcutValue> out;
  for (const sundrelane::ShortcutList::Item& item : items) out.append({qmlvalue::text(item.keys), qmlvalue::text(item.what)});
  return out;
}

}  // namespace orvik
