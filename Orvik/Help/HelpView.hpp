#pragma once

#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "AppModel/ShortcutValue.hpp"
#include "Base/StateLink.hpp"
#include "Help/HelpState.hpp"

namespace orvik {

// One help topic, with the steps it is read in.
struct HelpTopicValue {
  Q_GADGET
  QML_VALUE_TYPE(helpTopic)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QStringList steps MEMBER steps)

 public:
  QString id;
  QString title;
  QString symbol;
  QStringList steps;

  bool operator==(const HelpTopicValue&) const = default;
};

// A titled group of keyboard shortcuts.
struct ShortcutGroupValue {
  Q_GADGET
  QML_VALUE_TYPE(shortcutGroup)

  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QList<orvik::ShortcutValue> items MEMBER items)

 public:
  QString title;
  QList<ShortcutValue> items;

  bool operator==(const ShortcutGroupValue&) const = default;
};

// What the help sheet and the keyboard-shortcut sheet show: the fixed help topics and shortcut groups,
// and the system-wide shortcut, followed through the HelpState given as `model` while the view lives. Main thread
// only.
class HelpView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // In the order they are read.
  Q_PROPERTY(QList<orvik::HelpTopicValue> topics READ topics CONSTANT)
  Q_PROPERTY(QList<orvik::ShortcutGroupValue> shortcutGroups READ shortcutGroups CONSTANT)
  // The system-wide shortcut's keys, "" while none is set, and what it does.
  Q_PROPERTY(QString globalKeys READ globalKeys NOTIFY globalShortcutChanged)
  Q_PROPERTY(QString globalMeaning READ globalMeaning NOTIFY globalShortcutChanged)

 public:
  explicit HelpView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  static QList<HelpTopicValue> topics();
  static QList<ShortcutGroupValue> shortcutGroups();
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
