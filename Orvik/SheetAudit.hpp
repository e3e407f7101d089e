#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>

#include <optional>

class QQuickWindow;

namespace orvik {

// Checks each sheet and dialog of a window as a keyboard and screen reader user meets it: the first time
// `look` finds one open, that it is in the accessibility tree as a modal dialog with a name, that it holds
// the keyboard, that Tab and Shift+Tab go round its controls without leaving it, and that content of it
// that scrolls is a Tab stop (or holds an editor that is one) so the keys can scroll it; and when it closes,
// that the keyboard is back where it was before it opened, in the window or in the sheet below it. Each
// fault is kept as a line of `faults`. The window must be active for the key presses to reach it.
class SheetAudit final : public QObject {
  Q_OBJECT

 public:
  explicit SheetAudit(QQuickWindow& window);

  // Checks the sheet open at the top of the window, if there is one not checked before.
  void look();

  const QStringList& faults() const { return faults_; }
  int checked() const { return checked_; }
  // How many sheets, told apart by name, came up.
  int cameUp() const { return static_cast<int>(seen_.size()); }
  // Adds a fault for each sheet that came up but was never checked: one opened and closed again between two
  // `look`s, or made when it first came up and gone before the next.
  void finish();

 private Q_SLOTS:
  void popupOpening();
  void popupClosed();

 private:
  struct Return {
    QString sheet;
    QPointer<QQuickItem> to;
  };

  void watchPopups();
  void opening(QObject* popup);
  void closed(QObject* popup);
  // Compares where the keyboard went after a sheet closed with where it had been.
  void settleReturn();
  void checkTree(QQuickItem& sheet, const QString& name);
  void checkTab(QQuickItem& sheet, const QString& name);
  void fault(const QString& sheet, const QString& what);

  QQuickWindow& window_;
  QStringList faults_;
  int checked_ = 0;
  QHash<QObject*, QPointer<QQuickItem>> returnTo_;
  QHash<QObject*, bool> watched_;
  QHash<QObject*, bool> audited_;
  // Each sheet seen up, by its name, and whether it was checked.
  QHash<QString, bool> seen_;
  // The last item outside every popup that had the keyboard (null when nothing had it).
  QPointer<QQuickItem> lastOutside_;
  // The last item that had the keyboard outside every menu or list that hangs on a control: in the window
  // or in a sheet, where the keyboard goes back to when a sheet opened over it closes.
  QPointer<QQuickItem> lastHeld_;
  std::optional<Return> pending_;
};

}  // namespace orvik
