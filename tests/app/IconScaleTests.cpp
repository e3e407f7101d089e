#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

#include <cmath>

#include "Icons/IconProvider.hpp"
#include "MainWindowFixture.hpp"

// Run at 1x with the other app tests, and at 2x and 3x as screens_at_2x and icons_at_3x.
namespace icon_scale_tests {

using orvik::IconProvider;
using orvik::test::MainWindowTest;
using orvik::test::waitFor;

namespace {

// The largest difference of one channel (alpha included) between two images of the same size.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return largest;
}

}  // namespace

class IconScaleTest : public MainWindowTest {};

// On a plain backdrop, the window shows each icon as the symbol drawn straight at the size of its box in
// the screen's pixels: not a larger or smaller drawing scaled to fit, which softens its lines.
TEST_F(IconScaleTest, AnIconIsDrawnForTheScreensPixels) {
  const qreal ratio = window->effectiveDevicePixelRatio();
  const struct {
    const char* symbol;
    int size;
  } cases[] = {{"gearshape", 16}, {"magnifyingglass", 13}, {"sidebar.left", 20}, {"plus", 11}};
  IconProvider provider;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    QQuickItem* box = mount(QStringLiteral("Rectangle { color: \"white\"; Icon { x: 7; y: 5; name: \"%1\"; size: %2; "
                                           "color: \"black\" } }")
                                .arg(QLatin1String(c.symbol))
                                .arg(c.size)
                                .toUtf8(),
                            QRectF(0, 0, 60, 60));
    ASSERT_NE(box, nullptr);
    QQuickItem* image = box->childItems().front()->childItems().front();
    ASSERT_TRUE(waitFor([&] { return image->property("status").toInt() == 1; }));
    settle();
    const int pixels = int(std::lround(c.size * ratio));
    QImage expected(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    {
      QPainter painter(&expected);
      painter.drawImage(0, 0, provider.requestImage(QStringLiteral("%1?color=000000").arg(QLatin1String(c.symbol)),
                                                    nullptr, QSize(pixels, pixels)));
    }
    const QImage shown = window->grabWindow()
                             .copy(int(std::lround(7 * ratio)), int(std::lround(5 * ratio)), pixels, pixels)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_LE(largestDifference(shown, expected.convertToFormat(QImage::Format_ARGB32_Premultiplied)), 8)
        << "at " << ratio << "x";
    delete box;
  }
}

}  // namespace icon_scale_tests
