#include <gtest/gtest.h>

#include <QPainterPath>

#include "Theme/ArtGeometry.hpp"

namespace art_geometry_tests {

using orvik::ArtGeometry;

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

}  // namespace

}  // namespace art_geometry_tests
