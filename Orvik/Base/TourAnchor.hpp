#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace orvik {

// Where the guided tour finds the elements its stops point at. Any item publishes itself under a name
// with the attached property `TourAnchor.name: "composer"`; the tour's overlay asks for the item of a name
// and maps its bounds into its own space at every frame, so the cut-out follows scrolling, resizing and
// layout. When two items publish the same name, the later one counts while it is shown; an item withdraws
// when it goes or takes another name. Main thread only.
class TourAnchor : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("TourAnchor is an attached property.")
  QML_ATTACHED(orvik::TourAnchor)

  // The anchor name the item publishes; "" for none.
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

 public:
  explicit TourAnchor(QObject* item);
  ~TourAnchor() override;

  static TourAnchor* qmlAttachedProperties(QObject* object) { return new TourAnchor(object); }

  QString name() const { return name_; }
  void setName(const QString& name);

  // The item last published under `name` that is shown now in `window`; nullptr when none is.
  static QQuickItem* find(const QString& name, const QQuickWindow* window);

  Q_SIGNAL void nameChanged();

 private:
  QPointer<QQuickItem> item_;
  QString name_;
};

}  // namespace orvik
