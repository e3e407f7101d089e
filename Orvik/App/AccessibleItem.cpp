#include "App/AccessibleItem.hpp"

#include <QAccessible>
#include <QKeySequence>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace orvik {

namespace {

QKeySequence sequenceOf(const QVariant& shortcut) {
  // An Action's shortcut is a key sequence, its text, or a standard key (an enumeration value).
  if (shortcut.metaType().id() == QMetaType::QKeySequence) return shortcut.value<QKeySequence>();
  if (shortcut.metaType().id() == QMetaType::Int)
    return QKeySequence(static_cast<QKeySequence::StandardKey>(shortcut.toInt()));
  return QKeySequence(shortcut.toString(), QKeySequence::PortableText);
}

QString shortcutOf(const QQuickItem& item) {
  // Written as the item shows it, so a reader says the keys the tooltip or the menu shows.
  const QString own = item.property("accessibleShortcut").toString();
  if (!own.isEmpty()) return own;
  const auto* action = item.property("action").value<QObject*>();
  if (action == nullptr) return {};
  return sequenceOf(action->property("shortcut")).toString(QKeySequence::NativeText);
}

// Qt's interface for a Qt Quick item, which in Qt 6.4 never says that an item is disabled, and knows no
// shortcut for an item that the Accessible attached type cannot give one.
class AccessibleItem final : public QAccessibleQuickItem {
 public:
  using QAccessibleQuickItem::QAccessibleQuickItem;
  using QAccessibleQuickItem::text;

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleQuickItem::state();
    if (!item()->isEnabled()) {
      state.disabled = true;
      state.focusable = false;
    }
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    QString text = QAccessibleQuickItem::text(kind);
    if (kind == QAccessible::Accelerator && text.isEmpty()) text = shortcutOf(*item());
    return text;
  }
};

// Consulted before Qt Quick's own factory, which Qt installs when its library loads (the last factory
// installed is asked first). It makes the items Qt's would make, in the same cases; value roles (slider,
// spin box, dial, scroll bar, progress bar) get their value interface from Qt's class as before. A window,
// which has no enabled state of its own, is left to Qt's factory.
QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
  if (className != QLatin1String("QQuickItem")) return nullptr;
  auto* item = qobject_cast<QQuickItem*>(object);
  if (item == nullptr || !QQuickItemPrivate::get(item)->isAccessible) return nullptr;
  // A screen reader learns that a control it has already met became available or unavailable.
  QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
    QAccessible::State changed;
    changed.disabled = true;
    changed.focusable = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
  });
  return new AccessibleItem(item);
}

}  // namespace

void installAccessibleItems() {
  static const bool installed = [] {
    QAccessible::installFactory(&makeInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace orvik
