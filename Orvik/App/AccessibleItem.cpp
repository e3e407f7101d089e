#include "App/AccessibleItem.hpp"

#include <QAccessible>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickwindow_p.h>

#include "Controls/ModalFocus.hpp"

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

// The popup (a sheet, a dialog, a menu) whose item `item` is, or nullptr.
QObject* popupOf(const QQuickItem& item) {
  return item.inherits("QQuickPopupItem") ? item.parent() : nullptr;
}

bool isModalPopup(const QObject* popup) {
  return popup != nullptr && popup->property("modal").toBool() && !popup->inherits("QQuickMenu");
}

bool insidePopup(const QQuickItem* item) {
  for (; item != nullptr; item = item->parentItem())
    if (popupOf(*item) != nullptr) return true;
  return false;
}

// The name of the first node of `role` a reader meets inside `at`, depth first, or an empty string.
QString firstNamed(const QAccessibleInterface* at, QAccessible::Role role, int depth = 0) {
  if (at == nullptr || depth > 64) return {};
  for (int i = 0; i < at->childCount(); ++i) {
    QAccessibleInterface* child = at->child(i);
    if (child == nullptr || child->state().invisible) continue;
    if (child->role() == role)
      if (QString name = child->text(QAccessible::Name); !name.trimmed().isEmpty()) return name;
    if (QString found = firstNamed(child, role, depth + 1); !found.isEmpty()) return found;
  }
  return {};
}

// The words of a text item shown as plain text (Qt 6.4 names a heading by its Accessible.name only).
QString plainTextOf(const QQuickItem& item) {
  QVariant format = item.property("textFormat");
  if (!format.convert(QMetaType::fromType<int>()) || format.toInt() != Qt::PlainText) return {};
  return item.property("text").toString();
}

// Qt's interface for a Qt Quick item, which in Qt 6.4 never says that an item is disabled, knows no
// shortcut for an item that the Accessible attached type cannot give one, and gives a sheet or dialog no
// name and no modal state. While a modal sheet is open, what lies behind its dimmer cannot be reached, so
// a reader is told it is not there, as a desktop's own modal dialogs leave their parent window.
class AccessibleItem final : public QAccessibleQuickItem {
 public:
  using QAccessibleQuickItem::QAccessibleQuickItem;
  using QAccessibleQuickItem::text;

  QAccessible::Role role() const override {
    if (isModalPopup(popupOf(*item()))) return QAccessible::Dialog;
    return QAccessibleQuickItem::role();
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleQuickItem::state();
    if (!item()->isEnabled()) {
      state.disabled = true;
      state.focusable = false;
    }
    if (isModalPopup(popupOf(*item()))) state.modal = true;
    if (behindModal()) state.invisible = true;
    return state;
  }

  // A dialog's children in reading order: its title, its content, then its buttons.
  QAccessibleInterface* child(int index) const override {
    const QList<QQuickItem*> items = orderedChildItems();
    return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr ? int(orderedChildItems().indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
  }

  QString text(QAccessible::Text kind) const override {
    QString text = QAccessibleQuickItem::text(kind);
    if (kind == QAccessible::Accelerator && text.isEmpty()) text = shortcutOf(*item());
    // A combo box or a spin box is worth what it shows, as a reader should say it ("09", not 9).
    if (kind == QAccessible::Value && text.isEmpty()) {
      const QAccessible::Role role = this->role();
      if (role == QAccessible::ComboBox || role == QAccessible::SpinBox) text = item()->property("displayText").toString();
    }
    if (kind != QAccessible::Name || !text.isEmpty()) return text;
    // A sheet is named by its title: the popup's own title or, for one that draws it as text, its first
    // heading, or while it has none (a job at work), the first line it shows.
    if (const QObject* popup = popupOf(*item()); isModalPopup(popup)) {
      text = popup->property("title").toString();
      if (text.isEmpty()) text = firstNamed(this, QAccessible::Heading);
      if (text.isEmpty()) text = firstNamed(this, QAccessible::StaticText);
      return text;
    }
    const QAccessible::Role role = this->role();
    if (role == QAccessible::Heading || role == QAccessible::StaticText) text = plainTextOf(*item());
    return text;
  }

 private:
  QList<QQuickItem*> orderedChildItems() const {
    QList<QQuickItem*> items = childItems();
    if (auto* header = item()->property("header").value<QQuickItem*>(); header && items.removeOne(header))
      items.prepend(header);
    if (auto* footer = item()->property("footer").value<QQuickItem*>(); footer && items.removeOne(footer))
      items.append(footer);
    return items;
  }

  // Whether a modal sheet is open over this item (an item of the window's content, not of a popup). A window
  // being taken down, whose items a reader still hears hide, has no sheets left to ask about.
  bool behindModal() const {
    QQuickWindow* window = item()->window();
    return window != nullptr && !QQuickWindowPrivate::get(window)->inDestructor && item() != window->contentItem() &&
           !insidePopup(item()) &&
           ModalFocus::topModal(window) != nullptr && !item()->inherits("QQuickOverlay");
  }
};

// Consulted before Qt Quick's own factory, which Qt installs when its library loads (the last factory
// installed is asked first). It makes the items Qt's would make, in the same cases; value roles (slider,
// spin box, dial, scroll bar, progress bar) get their value interface from Qt's class as before. A window,
// which has no enabled state of its own, is left to Qt's factory.
QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
  // A sheet's item is a page, which Qt Quick Controls would otherwise answer for first.
  const bool sheet = className == QLatin1String("QQuickPage") && object->inherits("QQuickPopupItem") &&
                     isModalPopup(object->parent());
  if (className != QLatin1String("QQuickItem") && !sheet) return nullptr;
  auto* item = qobject_cast<QQuickItem*>(object);
  if (item == nullptr || (!sheet && !QQuickItemPrivate::get(item)->isAccessible)) return nullptr;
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

void exposeSheet(QQuickItem& popupItem) {
  // Qt Quick leaves a popup's item out of the tree (its children hang from the window), so a reader would
  // never learn that they are a dialog's.
  QQuickItemPrivate::get(&popupItem)->setAccessible();
}

void installAccessibleItems() {
  // Again in front of the factories installed since, as Qt Quick Controls' module installs its own when it
  // first loads.
  QAccessible::removeFactory(&makeInterface);
  QAccessible::installFactory(&makeInterface);
}

QAccessible::UpdateHandler stopTellingReaders() {
  return QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
}

}  // namespace orvik
