#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "Tour/TourState.hpp"

namespace orvik {

// Where the tour's overlay (`overlay`) draws the stop the TourState given as `model` shows: the cut-out
// around the stop's anchor, mapped into the overlay's space before every frame while the tour runs, so it
// follows scrolling, column resizes and the window's size; and the centre of the card beside it. A stop
// whose anchor is not on screen gets no cut-out and a centred card. Main thread only.
class TourView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QQuickItem* overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
  Q_PROPERTY(bool hasCutOut READ hasCutOut NOTIFY placed)
  // The cut-out, the anchor's bounds grown on every side; empty without one.
  Q_PROPERTY(QRectF cutOut READ cutOut NOTIFY placed)
  Q_PROPERTY(QPointF cardCentre READ cardCentre NOTIFY placed)

 public:
  explicit TourView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QQuickItem* overlay() const { return overlay_.data(); }
  void setOverlay(QQuickItem* overlay);
  bool hasCutOut() const noexcept { return hasCutOut_; }
  QRectF cutOut() const { return cutOut_; }
  QPointF cardCentre() const { return cardCentre_; }

  // Works the cut-out and the card's place out again from where things are now.
  Q_INVOKABLE void place();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void overlayChanged();
  Q_SIGNAL void placed();

 private:
  // Places again before every frame of the overlay's window while a tour runs.
  void follow();

  StateLink<TourState> model_;
  QPointer<QQuickItem> overlay_;
  QMetaObject::Connection frames_;
  bool hasCutOut_ = false;
  QRectF cutOut_;
  QPointF cardCentre_;
};

}  // namespace orvik
