#include "SheetAudit.hpp"

#include <QAccessible>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <vector>

#include "Controls/ModalFocus.hpp"

namespace orvik {

namespace {

bool insidePopup(const QQuickItem* item) {
  for (; item != nullptr; item = item->parentItem())
    if (item->inherits("QQuickPopupItem")) return true;
  return false;
}

// Inside a popup that hangs on a control (a menu, a combo box's list), not a sheet.
bool insideLoosePopup(const QQuickItem* item) {
  for (; item != nullptr; item = item->parentItem())
    if (item->inherits("QQuickPopupItem") && item->parent() != nullptr && !item->parent()->property("modal").toBool())
      return true;
  return false;
}

bool within(const QQuickItem& sheet, const QQuickItem* item) {
  return item != nullptr && (item == &sheet || sheet.isAncestorOf(item));
}

QString nameOf(const QObject* popup) {
  return popup->objectName().isEmpty() ? QString::fromLatin1(popup->metaObject()->className()) : popup->objectName();
}

QString describe(const QQuickItem* item) {
  if (item == nullptr) return QStringLiteral("nothing");
  const QString name = item->objectName();
  return name.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : name;
}

bool isEditor(const QQuickItem* item) {
  return item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput");
}

// Whether `at` or an interface below it stands for `object`.
bool holds(QAccessibleInterface* at, const QObject* object, int depth = 0) {
  if (at == nullptr || !at->isValid() || depth > 256) return false;
  if (at->object() == object) return true;
  for (int i = 0; i < at->childCount(); ++i)
    if (holds(at->child(i), object, depth + 1)) return true;
  return false;
}

// Every visible Flickable at or below `item` whose content is taller or wider than its view.
void scrolling(QQuickItem* item, std::vector<QQuickItem*>& out) {
  if (!item->isVisible()) return;
  if (item->inherits("QQuickFlickable") && item->property("interactive").toBool() &&
      (item->property("contentHeight").toReal() > item->height() + 1 ||
       item->property("contentWidth").toReal() > item->width() + 1))
    out.push_back(item);
  for (QQuickItem* child : item->childItems()) scrolling(child, out);
}

}  // namespace

SheetAudit::SheetAudit(QQuickWindow& window) : window_(window) {
  lastOutside_ = lastHeld_ = window_.activeFocusItem();
  connect(&window_, &QQuickWindow::activeFocusItemChanged, this, [this] {
    // Nothing at all having the keyboard counts as outside: a sheet that closes into nothing has lost it.
    QQuickItem* focus = window_.activeFocusItem();
    if (!insidePopup(focus)) lastOutside_ = focus;
    if (!insideLoosePopup(focus)) lastHeld_ = focus;
  });
  // An opening popup moves its item into the window's overlay: a sheet made as it first comes up is met
  // then, even when it closes again before the next `look`.
  for (QQuickItem* layer : window_.contentItem()->childItems())
    if (layer->inherits("QQuickOverlay")) connect(layer, &QQuickItem::childrenChanged, this, [this] { watchPopups(); });
  watchPopups();
}

void SheetAudit::watchPopups() {
  QList<QObject*> objects = window_.findChildren<QObject*>();
  objects += window_.contentItem()->findChildren<QObject*>();
  for (QObject* object : objects) {
    if (!object->inherits("QQuickPopup") || object->inherits("QQuickMenu") || watched_.contains(object)) continue;
    watched_.insert(object, true);
    connect(object, &QObject::destroyed, this, [this, object] {
      watched_.remove(object);
      audited_.remove(object);
      returnTo_.remove(object);
    });
    connect(object, SIGNAL(aboutToShow()), this, SLOT(popupOpening()));
    connect(object, SIGNAL(closed()), this, SLOT(popupClosed()));
    // A sheet made as it first comes up is already open when it is first met here.
    if (object->property("modal").toBool() && object->property("visible").toBool()) seen_.insert(nameOf(object), false);
  }
}

void SheetAudit::popupOpening() { opening(sender()); }

void SheetAudit::popupClosed() { closed(sender()); }

void SheetAudit::opening(QObject* popup) {
  if (!popup->property("modal").toBool()) return;
  if (!seen_.contains(nameOf(popup))) seen_.insert(nameOf(popup), false);
  settleReturn();
  returnTo_[popup] = lastHeld_;
}

void SheetAudit::closed(QObject* popup) {
  if (!returnTo_.contains(popup)) return;
  settleReturn();
  QPointer<QQuickItem> to = returnTo_.take(popup);
  // Back already as the sheet closes: where the app moves the keyboard next (to a chat the sheet chose, say)
  // is no concern of the sheet's. The item that has it now, not the last one held, which may still be the
  // one from before the sheet opened.
  if (to != nullptr && window_.activeFocusItem() == to) return;
  pending_ = Return{popup->objectName(), to};
  // Checked once the closing has run its course, or before the next sheet opens, whichever is first.
  QTimer::singleShot(0, this, [this] { settleReturn(); });
}

void SheetAudit::settleReturn() {
  if (!pending_) return;
  const Return expected = *std::exchange(pending_, std::nullopt);
  QQuickItem* to = expected.to;
  // Where the keyboard had been is gone, can no longer take it, or was no control (a view that held it
  // while nothing in particular had it): nothing to compare.
  if (to == nullptr || !to->isVisible() || !to->isEnabled() || !(to->activeFocusOnTab() || isEditor(to))) return;
  if (lastHeld_ != to)
    fault(expected.sheet, QStringLiteral("closing gave the keyboard to %1, not back to %2")
                              .arg(describe(lastHeld_), describe(to)));
}

void SheetAudit::look() {
  watchPopups();
  QQuickItem* sheet = ModalFocus::topModal(&window_);
  if (sheet == nullptr) return;
  QObject* popup = sheet->parent();
  if (audited_.contains(popup)) return;
  audited_.insert(popup, true);
  ++checked_;
  // Met already open: where the keyboard was before it is known only when that was outside every sheet.
  if (!returnTo_.contains(popup)) returnTo_[popup] = within(*sheet, lastHeld_) ? lastOutside_ : lastHeld_;
  const QString name = nameOf(popup);
  seen_.insert(name, true);
  checkTree(*sheet, name);
  checkTab(*sheet, name);
}

void SheetAudit::checkTree(QQuickItem& sheet, const QString& name) {
  QAccessibleInterface* at = QAccessible::queryAccessibleInterface(&sheet);
  if (at == nullptr) return fault(name, QStringLiteral("has no accessible interface"));
  if (at->role() != QAccessible::Dialog) fault(name, QStringLiteral("is not told as a dialog"));
  if (at->text(QAccessible::Name).trimmed().isEmpty()) fault(name, QStringLiteral("has no name"));
  if (!at->state().modal) fault(name, QStringLiteral("is not told as modal"));
  if (!holds(QAccessible::queryAccessibleInterface(&window_), &sheet))
    fault(name, QStringLiteral("is not in the window's accessibility tree"));
}

void SheetAudit::checkTab(QQuickItem& sheet, const QString& name) {
  QQuickItem* start = window_.activeFocusItem();
  if (!within(sheet, start)) {
    // Given a moment: a sheet moves the keyboard into itself once it has opened.
    if (!QTest::qWaitFor([&] { return within(sheet, start = window_.activeFocusItem()); }, 1000)) return fault(name, QStringLiteral("does not hold the keyboard (%1 has it)").arg(describe(start)));
  }
  // A sheet may hold the keyboard in an item of its own that is no Tab stop: the round starts at the first.
  if (!start->activeFocusOnTab()) {
    QTest::keyClick(&window_, Qt::Key_Tab);
    start = window_.activeFocusItem();
    if (!within(sheet, start)) return fault(name, QStringLiteral("Tab left it for %1").arg(describe(start)));
  }
  std::vector<QQuickItem*> stops{start};
  const auto names = [](const std::vector<QQuickItem*>& items) {
    QStringList out;
    for (const QQuickItem* item : items) out << describe(item);
    return out.join(QStringLiteral(", "));
  };

  const auto round = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, std::vector<QQuickItem*>* met) {
    for (int i = 0; i < 200; ++i) {
      QTest::keyClick(&window_, key, modifiers);
      QQuickItem* focus = window_.activeFocusItem();
      if (!within(sheet, focus)) {
        fault(name, QStringLiteral("Tab left it for %1").arg(describe(focus)));
        if (start) start->forceActiveFocus(Qt::TabFocusReason);
        return false;
      }
      if (focus == start) return true;
      if (met) met->push_back(focus);
    }
    fault(name, QStringLiteral("Tab does not come round to %1 again (%2…)")
                    .arg(describe(start), names(std::vector<QQuickItem*>(met->begin(), met->begin() + std::min<std::size_t>(met->size(), 12)))));
    return false;
  };
  if (!round(Qt::Key_Tab, Qt::NoModifier, &stops)) return;
  std::vector<QQuickItem*> back{start};
  if (!round(Qt::Key_Backtab, Qt::ShiftModifier, &back)) return;
  // Shift+Tab goes the same way round, backwards.
  std::reverse(back.begin() + 1, back.end());
  if (back != stops)
    fault(name, QStringLiteral("Shift+Tab (%1) does not go back the way Tab came (%2)").arg(names(back), names(stops)));

  std::vector<QQuickItem*> scrollers;
  scrolling(&sheet, scrollers);
  for (QQuickItem* flickable : scrollers) {
    const bool reached = std::any_of(stops.begin(), stops.end(), [&](QQuickItem* stop) {
      return stop == flickable || stop->isAncestorOf(flickable) || (isEditor(stop) && flickable->isAncestorOf(stop));
    });
    if (!reached)
      fault(name, QStringLiteral("its scrolling content %1 in %2 is no Tab stop (%3 are)")
                      .arg(describe(flickable), describe(flickable->parentItem()), names(stops)));
  }
}

void SheetAudit::finish() {
  settleReturn();
  watchPopups();
  QStringList unchecked;
  for (auto it = seen_.cbegin(); it != seen_.cend(); ++it)
    if (!it.value()) unchecked << it.key();
  unchecked.sort();
  for (const QString& name : unchecked) fault(name, QStringLiteral("came up but was never checked"));
}

void SheetAudit::fault(const QString& sheet, const QString& what) { faults_ << sheet + QStringLiteral(": ") + what; }

}  // namespace orvik
