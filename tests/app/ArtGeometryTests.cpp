#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <string>

#include "Theme/ArtGeometry.hpp"
#include "Theme/MountainPicture.hpp"

namespace art_geometry_tests {

using orvik::ArtGeometry;
using orvik::MountainPicture;

namespace {

TEST(ArtGeometry, TheSunRisesFromBehindTheRidgesToItsHighestPoint) {
  const QRectF high = ArtGeometry::sun(252, 260, 1);
  EXPECT_NEAR(high.width(), 65.52, 1e-9);
  EXPECT_NEAR(high.center().x(), 186.48, 1e-9);
  EXPECT_NEAR(high.center().y(), 67.6, 1e-9);
  EXPECT_NEAR(ArtGeometry::sun(252, 260, 0).center().y(), 0.66 * 260, 1e-9);
  // In a low frame the sun is as high as the frame.
  EXPECT_NEAR(ArtGeometry::sun(400, 50, 1).width(), 50, 1e-9);
}

TEST(ArtGeometry, ARidgeRunsFromCornerToCornerThroughItsPoints) {
  const QPainterPath far = ArtGeometry::ridgePath(100, 200, "A");
  EXPECT_EQ(far.elementAt(0), QPointF(0, 200));
  EXPECT_EQ(QPointF(far.elementAt(1)), QPointF(0, 120));
  EXPECT_TRUE(far.contains(QPointF(50, 190)));
  EXPECT_FALSE(far.contains(QPointF(50, 10)));
  EXPECT_TRUE(ArtGeometry::ridge(100, 200, "D").isEmpty());
}

TEST(ArtGeometry, TheSeamIsDrawnFromTheRightEdgeOnlyAsFarAsAsked) {
  EXPECT_TRUE(ArtGeometry::seam(252, 260, 0).isEmpty());
  const QString half = ArtGeometry::seam(252, 260, 0.5);
  EXPECT_TRUE(half.startsWith("M252.000 130.000"));
  // Half the seam stays in the right part of the picture; the whole one reaches the left edge.
  // The last point drawn: "x y" after the last "L".
  const QStringList end = half.section(u'L', -1).split(u' ');
  EXPECT_GT(end[0].toDouble(), 80);
  const QStringList wholeEnd = ArtGeometry::seam(252, 260, 1).section(u'L', -1).split(u' ');
  EXPECT_NEAR(wholeEnd[0].toDouble(), 0, 0.01);
  EXPECT_NEAR(wholeEnd[1].toDouble(), 0.9 * 260, 0.01);
}

TEST(ArtGeometry, ScanLinesStandEveryThreePointsInsideTheHeight) {
  EXPECT_EQ(ArtGeometry::scanlines(10, 7).count(u'M'), 3);
  EXPECT_EQ(ArtGeometry::scanlines(10, 6).count(u'M'), 2);
  EXPECT_TRUE(ArtGeometry::scanlines(10, 0).isEmpty());
}

TEST(ArtGeometry, TheGhostStaysInsideItsFrameWithLobesBelowTheNotch) {
  const QPainterPath ghost = ArtGeometry::ghostPath(100, 100);
  const QRectF box = ghost.boundingRect();
  EXPECT_NEAR(box.left(), 0, 1e-6);
  EXPECT_NEAR(box.right(), 100, 1e-6);
  EXPECT_NEAR(box.top(), 0, 1e-6);
  EXPECT_NEAR(box.bottom(), 95, 0.01);
  EXPECT_TRUE(ghost.contains(QPointF(50, 50)));
  // The notch between the lobes rises to 0.81 of the height.
  EXPECT_FALSE(ghost.contains(QPointF(50, 82)));
  EXPECT_TRUE(ghost.contains(QPointF(50, 80)));
  EXPECT_TRUE(ghost.contains(QPointF(16.7, 93)));
}

TEST(ArtGeometry, TheSunglassesStretchWithTheirFrame) {
  struct Case {
    double w, h;
    QRectF lenses;   // the two lenses together
    double bar;      // the top bar's height
    QRectF frame;    // bar, bridge and temples
  };
  const Case cases[] = {
      // The chat header's chip.
      {18, 14, QRectF(QPointF(0.9, 3.92), QPointF(17.1, 10.92)), 3.92, QRectF(QPointF(0, 2.24), QPointF(18, 5.18))},
      // A wide, flat frame: every point scales with its own side.
      {100, 10, QRectF(QPointF(5, 2.8), QPointF(95, 7.8)), 2.8, QRectF(QPointF(0, 1.6), QPointF(100, 3.7))},
  };
  for (const Case& c : cases) {
    const QPainterPath lenses = ArtGeometry::sunglassLensesPath(c.w, c.h);
    const QRectF box = lenses.boundingRect();
    EXPECT_NEAR(box.left(), c.lenses.left(), 1e-9) << c.w;
    EXPECT_NEAR(box.right(), c.lenses.right(), 1e-9) << c.w;
    EXPECT_NEAR(box.top(), c.lenses.top(), 1e-9) << c.w;
    EXPECT_NEAR(box.bottom(), c.lenses.bottom(), 1e-9) << c.w;
    // Two lenses with the bridge's gap between them.
    EXPECT_TRUE(lenses.contains(QPointF(0.25 * c.w, 0.5 * c.h)));
    EXPECT_TRUE(lenses.contains(QPointF(0.75 * c.w, 0.5 * c.h)));
    EXPECT_FALSE(lenses.contains(QPointF(0.5 * c.w, 0.5 * c.h)));
    const QPainterPath frame = ArtGeometry::sunglassFramePath(c.w, c.h);
    EXPECT_NEAR(frame.elementAt(0).y, c.bar, 1e-9);
    EXPECT_NEAR(frame.elementAt(1).y, c.bar, 1e-9);
    const QRectF span = frame.controlPointRect();
    EXPECT_NEAR(span.top(), c.frame.top(), 1e-9) << c.w;
    EXPECT_NEAR(span.bottom(), c.frame.bottom(), 1e-9) << c.w;
    EXPECT_NEAR(span.left(), c.frame.left(), 1e-9) << c.w;
    EXPECT_NEAR(span.right(), c.frame.right(), 1e-9) << c.w;
  }
}

TEST(ArtGeometry, TheMoonAndTheDiscScaleWithTheWidthOnly) {
  const QRectF disc = ArtGeometry::gridDisc(1000, 100);
  EXPECT_NEAR(disc.width(), 300, 1e-9);
  EXPECT_LT(disc.top(), 0);
}

// `picture` painted at 400 x 300 on nothing.
QImage painted(const MountainPicture& picture) {
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  picture.paintAt(painter, image.size());
  return image;
}

// The mountain picture painted at 400 x 300 in colours of its own, each probe's pixel against the layers
// that should be over it, composed here one over another.
TEST(MountainPicture, EachPartIsPaintedInItsColourAndInItsPlaceAmongTheOthers) {
  const QColor sun(200, 150, 50, 71), far(20, 40, 60, 26), middle(90, 30, 10, 43), near(10, 80, 30, 66),
      mist(240, 230, 220, 191), seam(200, 160, 70, 217);
  using Premultiplied = std::array<double, 4>;
  const auto over = [](const QColor& top, Premultiplied below) {
    const double a = top.alphaF();
    return Premultiplied{top.redF() * a + below[0] * (1 - a), top.greenF() * a + below[1] * (1 - a),
                         top.blueF() * a + below[2] * (1 - a), a + below[3] * (1 - a)};
  };
  const Premultiplied nothing{0, 0, 0, 0};
  struct Probe {
    std::string what;
    double sunRise, seamDrawn;
    QPoint at;
    Premultiplied expected;
  };
  const Probe probes[] = {
      {"the risen sun, above the ridges", 1, 1, {296, 78}, over(sun, nothing)},
      {"the sky where the sun stood before it rose", 0, 1, {296, 78}, nothing},
      {"the foot, under all three ridges", 1, 1, {4, 296}, over(near, over(middle, over(far, nothing)))},
      {"the first band of mist, over the far ridge only", 1, 1, {200, 150}, over(mist, over(far, nothing))},
      {"the seam's start, not yet drawn", 1, 0, {399, 150}, nothing},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    MountainPicture picture;
    picture.setSunRise(probe.sunRise);
    picture.setSeam(probe.seamDrawn);
    picture.setSunColour(sun);
    picture.setFarColour(far);
    picture.setMiddleColour(middle);
    picture.setNearColour(near);
    picture.setMistColour(mist);
    picture.setSeamColour(seam);
    const QRgb pixel = painted(picture).pixel(probe.at);
    const std::array<int, 4> channels{qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel)};
    for (std::size_t channel = 0; channel < 4; ++channel)
      EXPECT_NEAR(channels[channel], probe.expected[channel] * 255, 2) << "channel " << channel;
  }
}

TEST(MountainPicture, TheSeamIsPaintedAsFarAsItIsDrawn) {
  MountainPicture picture;
  picture.setSeamColour(QColor(200, 160, 70));
  const auto alphaAlong = [&](double drawn, double at) {
    picture.setSeam(drawn);
    // The pixel the seam's point at `at` of its length falls in.
    const QPointF point = ArtGeometry::seamPath(400, 300).pointAtPercent(at);
    return qAlpha(painted(picture).pixel(int(point.x()), int(point.y())));
  };
  EXPECT_GT(alphaAlong(1, 0.75), 40);
  EXPECT_EQ(alphaAlong(0.5, 0.75), 0);
  EXPECT_GT(alphaAlong(0.5, 0.25), 40);
}

}  // namespace

}  // namespace art_geometry_tests
