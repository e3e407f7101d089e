#pragma once

#include <QObject>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "AppModel/ShortcutValue.hpp"

namespace orvik {

// One choice of a settings picker: the raw value stored, its label and, for a theme family, its summary.
struct SettingChoiceValue {
  Q_GADGET
  QML_VALUE_TYPE(settingChoice)

  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString summary MEMBER summary)

 public:
  QString value;
  QString text;
  QString summary;

  bool operator==(const SettingChoiceValue&) const = default;
};

// One choice of the week start: the stored number and its label.
struct WeekStartChoiceValue {
  Q_GADGET
  QML_VALUE_TYPE(weekStartChoice)

  Q_PROPERTY(qint64 value MEMBER value)
  Q_PROPERTY(QString text MEMBER text)

 public:
  qint64 value = 0;
  QString text;

  bool operator==(const WeekStartChoiceValue&) const = default;
};

// The choices of the appearance, calendar, feeds, notes, shortcut, wake phrase and browser settings' pickers, each list in
// its enumeration's order, and
// the texts the panes work out. Main thread only.
class PaneChoices : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(QList<orvik::SettingChoiceValue> appearances READ appearances CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> families READ families CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> calendarSides READ calendarSides CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> openingPages READ openingPages CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> introContents READ introContents CONSTANT)
  Q_PROPERTY(QList<orvik::WeekStartChoiceValue> weekStarts READ weekStarts CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> feedSorts READ feedSorts CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> noteStorages READ noteStorages CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> shortcutActions READ shortcutActions CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> wakeActions READ wakeActions CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> voiceSurfaces READ voiceSurfaces CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> searchEngines READ searchEngines CONSTANT)
  Q_PROPERTY(QList<orvik::SettingChoiceValue> pageAppearances READ pageAppearances CONSTANT)
  // The application's own keyboard shortcuts, every group's rows one after another, in the groups' order.
  Q_PROPERTY(QList<orvik::ShortcutValue> inAppShortcuts READ inAppShortcuts CONSTANT)

 public:
  using QObject::QObject;

  static QList<SettingChoiceValue> appearances();
  static QList<SettingChoiceValue> families();
  static QList<SettingChoiceValue> calendarSides();
  static QList<SettingChoiceValue> openingPages();
  static QList<SettingChoiceValue> introContents();
  static QList<WeekStartChoiceValue> weekStarts();
  static QList<SettingChoiceValue> feedSorts();
  static QList<SettingChoiceValue> noteStorages();
  static QList<SettingChoiceValue> shortcutActions();
  static QList<SettingChoiceValue> wakeActions();
  static QList<SettingChoiceValue> voiceSurfaces();
  static QList<SettingChoiceValue> searchEngines();
  static QList<SettingChoiceValue> pageAppearances();
  static QList<ShortcutValue> inAppShortcuts();

  // The index in `choices` of the entry whose value is `value`; -1 when none has it.
  Q_INVOKABLE static int indexOf(const QList<orvik::SettingChoiceValue>& choices, const QString& value);
  // The index in weekStarts of the stored week start; -1 for a value no choice holds.
  Q_INVOKABLE static int weekStartIndex(qint64 weekStart);
  // The reading size as shown beside its slider ("16 pt").
  Q_INVOKABLE static QString readingSizeText(double points);
};

}  // namespace orvik
