#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "Help/HelpState.hpp"

namespace orvik {

// What the help sheet and the keyboard-shortcut sheet show: the fixed help topics and shortcut groups,
// and the system-wide shortcut, followed through the HelpState given as `model` while the view lives. Main thread
// only.
class HelpView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // [{id, title, symbol, steps: [text]}], in the order they are read.
  Q_PROPERTY(QVariantList topics READ topics CONSTANT)
  // [{title, items: [{keys, what}]}].
  Q_PROPERTY(QVariantList shortcutGroups READ shortcutGroups CONSTANT)
  // The system-wide shortcut's keys, "" while none is set, and what it does.
  Q_PROPERTY(QString globalKeys READ globalKeys NOTIFY globalShortcutChanged)
  Q_PROPERTY(QString globalMeaning READ globalMeaning NOTIFY globalShortcutChanged)

 public:
  explicit HelpView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  static QVariantList topics();
  static QVariantList shortcutGroups();
  QString globalKeys() const;
  QString globalMeaning() const;

  // Opens the settings window, where the shortcut is chosen.
  Q_INVOKABLE void openSettings();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void globalShortcutChanged();

 private:
  StateLink<HelpState> model_;
};

}  // namespace orvik
