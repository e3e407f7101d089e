#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvik {

// The choices of the appearance and calendar settings' pickers, each list in its enumeration's order as
// {value, text} (the value a raw value, or the stored number for the week start; theme families add their
// `summary`), and the texts the panes work out. Main thread only.
class PaneChoices : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(QVariantList appearances READ appearances CONSTANT)
  Q_PROPERTY(QVariantList families READ families CONSTANT)
  Q_PROPERTY(QVariantList calendarSides READ calendarSides CONSTANT)
  Q_PROPERTY(QVariantList openingPages READ openingPages CONSTANT)
  Q_PROPERTY(QVariantList introContents READ introContents CONSTANT)
  Q_PROPERTY(QVariantList weekStarts READ weekStarts CONSTANT)

 public:
  using QObject::QObject;

  static QVariantList appearances();
  static QVariantList families();
  static QVariantList calendarSides();
  static QVariantList openingPages();
  static QVariantList introContents();
  static QVariantList weekStarts();

  // The index in `choices` of the entry whose value is `value`; -1 when none has it.
  Q_INVOKABLE static int indexOf(const QVariantList& choices, const QVariant& value);
  // The index in weekStarts of the stored week start; -1 for a value no choice holds.
  Q_INVOKABLE static int weekStartIndex(qint64 weekStart);
  // The reading size as shown beside its slider ("16 pt").
  Q_INVOKABLE static QString readingSizeText(double points);
};

}  // namespace orvik
