/*
 * Paints the picture from back to front with one painter, so that each layer covers the foot of
 * the one behind it. paint() passes on the item's size, and paintAt() reads the colours and the
 * two progress values without changing them.
 */
#include "Theme/MountainPicture.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include "Theme/ArtGeometry.hpp"

namespace orvik {

MountainPicture::MountainPicture(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void MountainPicture::paint(QPainter* painter) { paintAt(*painter, size()); }

void MountainPicture::paintAt(QPainter& painter, QSizeF size) const {
  const double w = size.width(), h = size.height();
  if (w <= 0 || h <= 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(sunColour_);
  painter.drawEllipse(ArtGeometry::sun(w, h, sunRise_));
  const auto ridge = [&](const QString& list, const QColor& colour) {
    painter.setBrush(colour);
    painter.drawPath(ArtGeometry::ridgePath(w, h, list));
  };
  // A band 0.9 wide and 0.035 high with round ends, its colour fading out towards both.
  const auto mist = [&](double centreY) {
    // At h = 200 and centreY = 100 the band runs from y = 96.5 to 103.5, and the corner radius of
    // 3.5 rounds its ends fully.
    const QRectF band(0.05 * w, centreY - 0.0175 * h, 0.9 * w, 0.035 * h);
    QColor clear = mistColour_;
    // Keeps the mist's own red, green and blue, so that only the opacity changes along the fade.
    clear.setAlpha(0);
    QLinearGradient fade(band.left(), 0, band.right(), 0);
    fade.setColorAt(0, clear);
    fade.setColorAt(0.5, mistColour_);
    fade.setColorAt(1, clear);
    painter.setBrush(fade);
    painter.drawRoundedRect(band, band.height() / 2, band.height() / 2);
  };
  ridge(QStringLiteral("A"), farColour_);
  mist(0.5 * h);
  ridge(QStringLiteral("B"), middleColour_);
  mist(0.66 * h);
  ridge(QStringLiteral("C"), nearColour_);
  QPen seam(seamColour_, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
  seam.setMiterLimit(10);
  painter.setPen(seam);
  // The brush still holds the near ridge's colour, which would otherwise fill the seam's path.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(ArtGeometry::seamPart(w, h, seam_));
}

}  // namespace orvik
