#pragma once

#include <QObject>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The outlines of the drawn pictures (the theme art, the wordmark's ornaments, the ghost, the sunglasses), computed from
// their fixed geometry for the rectangle W × H they are drawn in (origin top-left, y downwards), as SVG
// path data for QML Shapes. Pure functions; main thread (QML) or any thread (C++).
class ArtGeometry final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit ArtGeometry(QObject* parent = nullptr) : QObject(parent) {}

  // The mountain picture's sun: a circle 0.26 W wide (H when that is smaller) centred at x = 0.74 W,
  // y = (0.26 + 0.4 × (1 − sunRise)) H.
  Q_INVOKABLE static QRectF sun(double w, double h, double sunRise);
  // The closed outline of a mountain range: `list` "A" (far), "B" (middle) or "C" (near); "" for another.
  Q_INVOKABLE static QString ridge(double w, double h, const QString& list);
  // The gold seam from the right edge towards the left, only its first `fraction` (0 to 1) of its length.
  Q_INVOKABLE static QString seam(double w, double h, double fraction);
  // The crescent moon over the spires, and the eight spires.
  Q_INVOKABLE static QString moon(double w, double h);
  Q_INVOKABLE static QString spires(double w, double h);
  // The grid: its disc (a rectangle to draw a circle in), its nine horizontal lines and thirteen converging
  // ones.
  Q_INVOKABLE static QRectF gridDisc(double w, double h);
  Q_INVOKABLE static QString gridHorizontals(double w, double h);
  Q_INVOKABLE static QString gridConvergers(double w, double h);
  // The scan lines: a bar 1 high every 3 points from the top while inside H.
  Q_INVOKABLE static QString scanlines(double w, double h);
  // The ghost's outline: a dome, straight sides and a hem of two hanging lobes.
  Q_INVOKABLE static QString ghost(double w, double h);
  // The sunglasses: two closed lenses 0.4 W wide from 0.28 H to 0.78 H (flat tops, straight outer
  // sides, a rounded bottom), and the frame of four open strokes: the top bar along y = 0.28 H, the bridge
  // between the lenses and the two temples rising 0.12 H at the bar's ends.
  Q_INVOKABLE static QString sunglassLenses(double w, double h);
  Q_INVOKABLE static QString sunglassFrame(double w, double h);

  // The paths themselves, for tests.
  static QPainterPath ridgePath(double w, double h, const QString& list);
  static QPainterPath seamPath(double w, double h);
  // The seam's first `fraction` of its length (0 to 1); empty for none.
  static QPainterPath seamPart(double w, double h, double fraction);
  static QPainterPath ghostPath(double w, double h);
  static QPainterPath sunglassLensesPath(double w, double h);
  static QPainterPath sunglassFramePath(double w, double h);
  // SVG path data of `path`.
  static QString svg(const QPainterPath& path);
};

}  // namespace orvik
