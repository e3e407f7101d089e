#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace orvik {

// Keeps the keyboard inside the sheet or dialog on top of its window, the way a desktop's modal dialogs
// behave: while a modal popup is open, focus that lands outside it (a field behind the dimmer taking it
// back, a popup opened without focus) is moved to the popup's first control; Tab and Shift+Tab go round its
// controls in one order both ways and never leave it; and when the last one closes, focus returns to where it was before it opened.
// Return or Enter on a focused button presses it, as Space does. Put one inside each window.
class ModalFocus : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ModalFocus(QQuickItem* parent = nullptr);

  // The popup item of the topmost open modal popup of `window`, or nullptr.
  static QQuickItem* topModal(QQuickWindow* window);

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(QQuickWindow* window);
  void focusChanged();
  // After the last modal popup closed: gives the keyboard back to where it was before, unless the app gave
  // it to a control since. Gives whether focus is where it was.
  bool giveBack();
  // Gives focus to the next Tab stop inside `popup` after the one holding `from` (forward or back), going
  // round. Gives whether a stop took it (false when the popup holds none).
  static bool focusWithin(QQuickItem* popup, QQuickItem* from, bool forward);

  QPointer<QQuickWindow> window_;
  QMetaObject::Connection focusConnection_;
  // The last item outside every popup that had focus, given back when the popups close.
  QPointer<QQuickItem> outside_;
  bool modalWasOpen_ = false;
  // Waiting for where the keyboard goes back to to be usable again.
  std::vector<QMetaObject::Connection> awaiting_;
  bool moving_ = false;
};

}  // namespace orvik
