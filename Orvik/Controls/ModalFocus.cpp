#include "ModalFocus.hpp"

#include "App/AccessibleItem.hpp"

#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace orvik {

namespace {

// The popups' items live in the window's overlay, a child of its root item.
QQuickItem* overlayOf(QQuickWindow* window) {
  if (!window) return nullptr;
  for (QQuickItem* child : window->contentItem()->childItems())
    if (child->inherits("QQuickOverlay")) return child;
  return nullptr;
}

bool isPopupItem(const QQuickItem* item) { return item->inherits("QQuickPopupItem"); }

// Whether `item` is inside some popup (a sheet, a menu, a combo box's list).
bool insidePopup(const QQuickItem* item) {
  for (; item; item = item->parentItem())
    if (isPopupItem(item)) return true;
  return false;
}

bool isTextEditor(const QQuickItem* item) { return item && item->inherits("QQuickTextEdit"); }

bool isButton(const QQuickItem* item) { return item && item->inherits("QQuickAbstractButton"); }

}  // namespace

ModalFocus::ModalFocus(QQuickItem* parent) : QQuickItem(parent) {}

namespace {

// The items of the modal popups open in `window`, bottom to top.
QList<QQuickItem*> openModals(QQuickWindow* window) {
  QList<QQuickItem*> open;
  QQuickItem* overlay = overlayOf(window);
  if (!overlay) return open;
  for (QQuickItem* item : overlay->childItems()) {
    if (!isPopupItem(item) || !item->isVisible()) continue;
    const QObject* popup = item->parent();
    if (!popup || !popup->property("modal").toBool() || !popup->property("visible").toBool()) continue;
    open.append(item);
  }
  // Later children stack above earlier ones of the same z.
  std::stable_sort(open.begin(), open.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
  return open;
}

}  // namespace

QQuickItem* ModalFocus::topModal(QQuickWindow* window) {
  const QList<QQuickItem*> open = openModals(window);
  return open.isEmpty() ? nullptr : open.last();
}

void ModalFocus::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) follow(value.window);
  QQuickItem::itemChange(change, value);
}

void ModalFocus::follow(QQuickWindow* window) {
  if (window_ == window) return;
  if (window_) {
    window_->removeEventFilter(this);
    disconnect(focusConnection_);
  }
  window_ = window;
  if (!window_) return;
  window_->installEventFilter(this);
  focusConnection_ = connect(window_, &QQuickWindow::activeFocusItemChanged, this, &ModalFocus::focusChanged);
}

void ModalFocus::focusChanged() {
  if (moving_ || !window_) return;
  // Every sheet made so far, open or not, in the accessibility tree for when it opens.
  if (QQuickItem* overlay = overlayOf(window_))
    for (QQuickItem* item : overlay->childItems())
      if (isPopupItem(item) && item->parent() && item->parent()->property("modal").toBool()) exposeSheet(*item);
  QQuickItem* focus = window_->activeFocusItem();
  QQuickItem* top = topModal(window_);
  if (!top) {
    const bool closed = std::exchange(modalWasOpen_, false);
    // A closing popup leaves focus with the window's own content; it goes back to where it was.
    if (closed && outside_ && outside_->isVisible() && outside_->isEnabled() &&
        (!focus || focus == outside_ || focus->isAncestorOf(outside_))) {
      if (focus != outside_) {
        moving_ = true;
        outside_->forceActiveFocus(Qt::PopupFocusReason);
        moving_ = false;
      }
      return;
    }
    if (focus && !insidePopup(focus)) outside_ = focus;
    return;
  }
  modalWasOpen_ = true;
  if (focus && insidePopup(focus)) return;
  // Behind the dimmer: moved in once Qt has finished this change of focus.
  QMetaObject::invokeMethod(
      this,
      [this] {
        QQuickItem* modal = topModal(window_);
        QQuickItem* now = window_ ? window_->activeFocusItem() : nullptr;
        if (!modal || (now && insidePopup(now))) return;
        moving_ = true;
        modal->forceActiveFocus(Qt::PopupFocusReason);
        // A popup that names no control of its own to focus gets its first one.
        if (window_->activeFocusItem() == modal) focusWithin(modal, modal, true);
        moving_ = false;
      },
      Qt::QueuedConnection);
}

bool ModalFocus::focusWithin(QQuickItem* popup, QQuickItem* from, bool forward) {
  QQuickItem* item = from;
  for (int step = 0; step < 4096; ++step) {
    item = item->nextItemInFocusChain(forward);
    if (!item || item == from) break;
    if (item != popup && popup->isAncestorOf(item) && item->isVisible() && item->isEnabled()) {
      item->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return false;
}

bool ModalFocus::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
    return QQuickItem::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  QQuickItem* focus = window_->activeFocusItem();
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);

  // A text area keeps Tab for moving on, as every other field does; Ctrl+Tab is left to the window.
  if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && modifiers == Qt::NoModifier &&
      isTextEditor(focus)) {
    if (event->type() == QEvent::KeyPress) {
      const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
      QQuickItem* next = focus->nextItemInFocusChain(forward);
      if (next && next != focus) next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    return true;
  }

  // Return on a button reached with the keyboard presses it; with focus put there by the app, Return
  // keeps going to the sheet's default answer.
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
      isButton(focus) && focus->property("visualFocus").toBool() && !key->isAutoRepeat()) {
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(window_, &space);
    return true;
  }
  return QQuickItem::eventFilter(watched, event);
}

}  // namespace orvik
