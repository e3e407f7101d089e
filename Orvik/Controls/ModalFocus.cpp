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

// Scrolls every view that holds `item` (a sheet's rows, a list inside them) just far enough to show it
// whole; one taller than the view is scrolled to its top only when none of it is in sight.
void bringIntoSight(QQuickItem* item) {
  for (QQuickItem* view = item->parentItem(); view; view = view->parentItem()) {
    if (!view->inherits("QQuickFlickable") || view->inherits("QQuickTextEdit")) continue;
    if (!view->property("interactive").toBool() && view->property("contentHeight").toReal() <= view->height())
      continue;
    const QRectF shown = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
    const qreal contentY = view->property("contentY").toReal();
    const qreal room = view->property("contentHeight").toReal() - view->height();
    qreal wanted = contentY;
    if (shown.height() > view->height()) {
      // A long text partly in sight stays where the user put it.
      if (shown.bottom() > 0 && shown.top() < view->height()) continue;
      wanted = contentY + shown.top();
    } else if (shown.top() < 0) {
      wanted = contentY + shown.top();
    } else if (shown.bottom() > view->height()) {
      wanted = contentY + shown.bottom() - view->height();
    }
    wanted = std::clamp(wanted, 0.0, std::max(0.0, room));
    if (wanted != contentY) view->setProperty("contentY", wanted);
  }
}

// Closes the popups that hang on a control (menus, a control's popup of more buttons, tooltips) when a
// sheet comes up over them: they would stand behind its dimmer, or a tooltip over it.
void closeLoosePopups(QQuickItem* overlay, QQuickItem* modal) {
  for (QQuickItem* item : overlay->childItems()) {
    if (item == modal || !isPopupItem(item) || !item->isVisible()) continue;
    QObject* popup = item->parent();
    if (!popup || popup->property("modal").toBool()) continue;
    QMetaObject::invokeMethod(popup, "close");
  }
}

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
    if (std::exchange(modalWasOpen_, false) && giveBack()) return;
    // A control disabled while it has the keyboard (a button at work, the composer while a message is let
    // go) drops it to a view around it; it takes it back once it works again.
    if (outside_ && !outside_->isEnabled() && (!focus || (focus != outside_ && focus->isAncestorOf(outside_)))) {
      giveBack();
      return;
    }
    if (focus && !insidePopup(focus)) outside_ = focus;
    return;
  }
  if (!std::exchange(modalWasOpen_, true)) closeLoosePopups(overlayOf(window_), top);
  if (focus && insidePopup(focus)) {
    bringIntoSight(focus);
    return;
  }
  // Behind the dimmer: moved in once Qt has finished this change of focus.
  QMetaObject::invokeMethod(
      this,
      [this] {
        QQuickItem* modal = topModal(window_);
        QQuickItem* now = window_ ? window_->activeFocusItem() : nullptr;
        // Closed meanwhile, with no change of focus after it to give the keyboard back on.
        if (!modal && window_ && std::exchange(modalWasOpen_, false)) giveBack();
        if (!modal || (now && insidePopup(now))) return;
        moving_ = true;
        modal->forceActiveFocus(Qt::PopupFocusReason);
        // A popup that names no control of its own to focus gets its first one.
        if (window_->activeFocusItem() == modal) focusWithin(modal, modal, true);
        moving_ = false;
      },
      Qt::QueuedConnection);
}

bool ModalFocus::giveBack() {
  QQuickItem* focus = window_->activeFocusItem();
  if (!outside_) return false;
  for (const auto& connection : std::exchange(awaiting_, {})) disconnect(connection);
  if (!outside_->isVisible() || !outside_->isEnabled()) {
    // Not yet back in use as the sheet closes (the composer while a held message is let go): the keyboard
    // goes back once it is, unless the user has moved it to a control meanwhile.
    const QPointer<QQuickItem> target = outside_;
    const auto retry = [this, target] {
      if (!target || !target->isVisible() || !target->isEnabled() || topModal(window_)) return;
      outside_ = target;
      giveBack();
    };
    awaiting_ = {connect(target, &QQuickItem::enabledChanged, this, retry),
                 connect(target, &QQuickItem::visibleChanged, this, retry)};
    return true;
  }
  // A closing popup leaves focus with the window's own content, on an item that held it for a part of
  // the window (a view, a loader) or on whatever Qt last focused there, which may be an unrelated row
  // when the control had been disabled meanwhile; it goes back to where it was. A control that the app
  // gave the keyboard to on purpose keeps it.
  const bool incidental = !focus || focus == outside_ || focus->isAncestorOf(outside_) ||
                          !(focus->activeFocusOnTab() || isTextEditor(focus) || focus->inherits("QQuickTextInput"));
  if (!incidental) return false;
  if (focus != outside_) {
    moving_ = true;
    outside_->forceActiveFocus(Qt::PopupFocusReason);
    moving_ = false;
  }
  return true;
}

namespace {

// The Tab stops at or below `item`, in the order of the item tree (Qt's own order for Tab).
void tabStops(QQuickItem* item, QList<QQuickItem*>& out) {
  for (QQuickItem* child : item->childItems()) {
    if (!child->isVisible() || !child->isEnabled()) continue;
    if (child->activeFocusOnTab()) out.append(child);
    tabStops(child, out);
  }
}

}  // namespace

bool ModalFocus::focusWithin(QQuickItem* popup, QQuickItem* from, bool forward) {
  QList<QQuickItem*> stops;
  tabStops(popup, stops);
  // A focus scope holding stops of its own (a time field of two numbers) hands the keyboard on to one of
  // them, so they are its stops; a scrolling pane stays one, as below.
  const QList<QQuickItem*> all = stops;
  stops.removeIf([&](QQuickItem* stop) {
    return stop->isFocusScope() && !stop->inherits("QQuickScrollView") &&
           std::any_of(all.begin(), all.end(), [&](QQuickItem* other) { return stop->isAncestorOf(other); });
  });
  if (stops.isEmpty()) return false;
  // The stop that holds the keyboard now (an editor inside a control counts as the control).
  qsizetype at = -1;
  for (qsizetype i = 0; i < stops.size(); ++i)
    if (from && (stops[i] == from || stops[i]->isAncestorOf(from))) at = i;
  const qsizetype count = stops.size();
  const qsizetype next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
  QQuickItem* stop = stops[next];
  // A stop that is a focus scope (a scrolling pane) would hand the keyboard on to the control inside it
  // that had it last; it is the pane that is the stop.
  if (stop->isFocusScope() && stop->inherits("QQuickScrollView"))
    if (QQuickItem* inner = stop->scopedFocusItem()) inner->setFocus(false);
  stop->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool ModalFocus::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
    return QQuickItem::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  QQuickItem* focus = window_->activeFocusItem();
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);

  // In a sheet, Tab and Shift+Tab go round its controls in one order, both ways: Qt's own chain skips a
  // scrolling area on the way back and cannot wrap round to one that holds the control that has the keys.
  if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && modifiers == Qt::NoModifier) {
    if (QQuickItem* top = topModal(window_); top && focus && (focus == top || top->isAncestorOf(focus))) {
      if (event->type() == QEvent::KeyPress) {
        moving_ = true;
        focusWithin(top, focus, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        moving_ = false;
      }
      return true;
    }
  }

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
