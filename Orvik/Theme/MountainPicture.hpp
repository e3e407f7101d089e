#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace orvik {

// The standard family's picture: a sun behind three ridges with bands of mist, and a gold seam (their
// outlines are ArtGeometry's), painted with smooth edges into one texture that is painted again only when
// the size or a property changes. As Qt Quick shapes the picture needed a multisampled layer for its edges,
// which a software renderer fills at four samples a pixel on every frame, and the launch intro draws it the
// window's size for seconds. Main thread (QML); painted on the render thread while the main thread waits.
class MountainPicture : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

  // How far the sun has risen and the seam been drawn, 0 to 1; the launch intro animates them.
  Q_PROPERTY(double sunRise MEMBER sunRise_ WRITE setSunRise NOTIFY pictureChanged)
  Q_PROPERTY(double seam MEMBER seam_ WRITE setSeam NOTIFY pictureChanged)
  // The colours: the sun's, the far, middle and near ridges', the mist's at its middle (it fades to nothing
  // at both ends) and the seam's.
  Q_PROPERTY(QColor sunColour MEMBER sunColour_ WRITE setSunColour NOTIFY pictureChanged)
  Q_PROPERTY(QColor farColour MEMBER farColour_ WRITE setFarColour NOTIFY pictureChanged)
  Q_PROPERTY(QColor middleColour MEMBER middleColour_ WRITE setMiddleColour NOTIFY pictureChanged)
  Q_PROPERTY(QColor nearColour MEMBER nearColour_ WRITE setNearColour NOTIFY pictureChanged)
  Q_PROPERTY(QColor mistColour MEMBER mistColour_ WRITE setMistColour NOTIFY pictureChanged)
  Q_PROPERTY(QColor seamColour MEMBER seamColour_ WRITE setSeamColour NOTIFY pictureChanged)

 public:
  explicit MountainPicture(QQuickItem* parent = nullptr);

  void setSunRise(double rise) { change(sunRise_, rise); }
  void setSeam(double seam) { change(seam_, seam); }
  void setSunColour(const QColor& colour) { change(sunColour_, colour); }
  void setFarColour(const QColor& colour) { change(farColour_, colour); }
  void setMiddleColour(const QColor& colour) { change(middleColour_, colour); }
  void setNearColour(const QColor& colour) { change(nearColour_, colour); }
  void setMistColour(const QColor& colour) { change(mistColour_, colour); }
  void setSeamColour(const QColor& colour) { change(seamColour_, colour); }

  void paint(QPainter* painter) override;
  // The picture at `size`, from its top-left corner: what paint() draws.
  void paintAt(QPainter& painter, QSizeF size) const;

  Q_SIGNAL void pictureChanged();

 private:
  template <typename Value>
  void change(Value& member, const Value& value) {
    if (member == value) return;
    member = value;
    emit pictureChanged();
    update();
  }

  double sunRise_ = 1;
  double seam_ = 1;
  // A colour not given paints nothing.
  QColor sunColour_{Qt::transparent}, farColour_{Qt::transparent}, middleColour_{Qt::transparent},
      nearColour_{Qt::transparent}, mistColour_{Qt::transparent}, seamColour_{Qt::transparent};
};

}  // namespace orvik
