/*
 * Computes decorative shapes for a picture of size `w` by `h`, mostly from fractions of these,
 * with y growing downwards. The path functions build a QPainterPath, and the text functions pass
 * one through `svg` to get SVG path data. Nothing is kept between calls, so a new size means
 * asking again.
 */
#include "Theme/ArtGeometry.hpp"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvik {

namespace {

using Points = std::array<QPointF, 7>;

// Each list runs from x 0 to x 1, so a ridge spans the full width. The points are static, which
// keeps the returned pointer valid; an unknown name gives nullptr.
const Points* ridgePoints(const QString& list) {
  static const Points far{{{0, 0.6}, {0.16, 0.46}, {0.3, 0.56}, {0.46, 0.34}, {0.62, 0.52}, {0.8, 0.4}, {1, 0.55}}};
  static const Points middle{
      {{0, 0.74}, {0.2, 0.58}, {0.38, 0.7}, {0.56, 0.48}, {0.74, 0.66}, {0.9, 0.56}, {1, 0.64}}};
  static const Points near{{{0, 0.9}, {0.18, 0.76}, {0.34, 0.86}, {0.52, 0.7}, {0.7, 0.84}, {0.88, 0.74}, {1, 0.82}}};
  if (list == u"A") return &far;
  if (list == u"B") return &middle;
  if (list == u"C") return &near;
  return nullptr;
}

// Fixed notation with three decimals and a point in every locale: 12.34567 becomes "12.346",
// without an exponent.
QString number(double value) { return QString::number(value, 'f', 3); }

}  // namespace

// At 400 by 200 the diameter is 104 and the centre lies at x 296. Its y goes from 132 at `sunRise`
// 0 up to 52 at 1; values outside that range are not clamped.
QRectF ArtGeometry::sun(double w, double h, double sunRise) {
  const double diameter = std::min(0.26 * w, h);
  const QPointF centre(0.74 * w, (0.26 + 0.4 * (1 - sunRise)) * h);
  return {centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter};
}

QPainterPath ArtGeometry::ridgePath(double w, double h, const QString& list) {
  QPainterPath path;
  const Points* points = ridgePoints(list);
  if (points == nullptr) return path;
  const auto at = [&](std::size_t i) { return QPointF((*points)[i].x() * w, (*points)[i].y() * h); };
  path.moveTo(0, h);
  path.lineTo(at(0));
  // Inner points are control points and each curve ends halfway to the next one, so neighbouring
  // curves meet in a common direction without a corner. In list "A" at 100 by 100 the first curve
  // bends towards (16, 46) and ends at (23, 51).
  for (std::size_t i = 1; i + 1 < points->size(); ++i) path.quadTo(at(i), (at(i) + at(i + 1)) / 2);
  path.lineTo(at(points->size() - 1));
  path.lineTo(w, h);
  path.closeSubpath();
  return path;
}

QString ArtGeometry::ridge(double w, double h, const QString& list) { return svg(ridgePath(w, h, list)); }

// Runs from the right edge to the left, and `seamPart` draws it in that direction.
QPainterPath ArtGeometry::seamPath(double w, double h) {
  QPainterPath path(QPointF(w, 0.5 * h));
  path.cubicTo(0.82 * w, 0.58 * h, 0.62 * w, 0.66 * h, 0.46 * w, 0.76 * h);
  path.cubicTo(0.3 * w, 0.84 * h, 0.14 * w, 0.82 * h, 0, 0.9 * h);
  return path;
}

QPainterPath ArtGeometry::seamPart(double w, double h, double fraction) {
  // `pointAtPercent` accepts only 0 to 1.
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (fraction <= 0 || w <= 0 || h <= 0) return {};
  // The drawn part as a fine polyline along the curve's length.
  const QPainterPath full = seamPath(w, h);
  // Steps grow with the fraction, so segments stay about equally long as the seam is drawn: 0.5
  // gives 48. A tiny part such as 0.01 still gets 2.
  const int steps = std::max(2, static_cast<int>(std::ceil(96 * fraction)));
  QPainterPath part(full.pointAtPercent(0));
  for (int i = 1; i <= steps; ++i) part.lineTo(full.pointAtPercent(fraction * i / steps));
  return part;
}

QString ArtGeometry::seam(double w, double h, double fraction) { return svg(seamPart(w, h, fraction)); }

// Cuts a second circle, set to the right and higher, out of the first, leaving a crescent at the
// lower left. Both diameters come from `w` alone, so the circles stay round at any proportion.
QString ArtGeometry::moon(double w, double h) {
  (void)h;
  QPainterPath disc, bite;
  disc.addEllipse(QRectF(0.68 * w, 0.18 * h, 0.16 * w, 0.16 * w));
  bite.addEllipse(QRectF(0.72 * w, 0.16 * h, 0.16 * w, 0.16 * w));
  return svg(disc.subtracted(bite));
}

QString ArtGeometry::spires(double w, double h) {
  // `x` is the left edge and `top` the tip, with the shoulders 0.12 of the height below it. At 100
  // by 100 the first spire spans x 5 to 12 with its tip at (8.5, 62).
  struct Spire {
    double x, top, width;
  };
  constexpr Spire list[] = {{0.05, 0.62, 0.07}, {0.16, 0.48, 0.09}, {0.29, 0.66, 0.06}, {0.40, 0.40, 0.11},
                            {0.55, 0.58, 0.07}, {0.67, 0.50, 0.09}, {0.80, 0.64, 0.06}, {0.90, 0.56, 0.08}};
  QPainterPath path;
  for (const Spire& s : list) {
    path.moveTo(s.x * w, h);
    path.lineTo(s.x * w, (s.top + 0.12) * h);
    path.lineTo((s.x + s.width / 2) * w, s.top * h);
    path.lineTo((s.x + s.width) * w, (s.top + 0.12) * h);
    path.lineTo((s.x + s.width) * w, h);
    path.closeSubpath();
  }
  return svg(path);
}

// The centre is 0.03 `w` above the horizon that the two grid functions use, so the disc reaches
// 0.12 `w` below it.
QRectF ArtGeometry::gridDisc(double w, double h) { return {0.35 * w, 0.45 * h - 0.18 * w, 0.3 * w, 0.3 * w}; }

QString ArtGeometry::gridHorizontals(double w, double h) {
  const double horizon = 0.45 * h;
  QPainterPath path;
  for (int i = 0; i <= 8; ++i) {
    const double y = horizon + (h - horizon) * (i / 8.0) * (i / 8.0);
    path.moveTo(0, y);
    path.lineTo(w, y);
  }
  return svg(path);
}

QString ArtGeometry::gridConvergers(double w, double h) {
  const double horizon = 0.45 * h;
  QPainterPath path;
  // The lines are 0.03 `w` apart at the horizon and 0.22 `w` at the bottom. The outermost end at
  // -0.82 `w` and 1.82 `w`, beyond the picture's sides.
  for (int i = -6; i <= 6; ++i) {
    path.moveTo(0.5 * w + 0.03 * w * i, horizon);
    path.lineTo(0.5 * w + 0.22 * w * i, h);
  }
  return svg(path);
}

QString ArtGeometry::scanlines(double w, double h) {
  QPainterPath path;
  // The spacing is fixed, not scaled: `h` 7 gives lines at 0, 3 and 6, and a taller picture gives
  // longer text.
  for (double y = 0; y < h; y += 3) path.addRect(0, y, w, 1);
  return svg(path);
}

QPainterPath ArtGeometry::ghostPath(double w, double h) {
  const auto p = [w, h](double x, double y) { return QPointF(x * w, y * h); };
  QPainterPath path(p(0, 0.88));
  path.lineTo(p(0, 0.45));
  path.cubicTo(p(0, 0.12), p(0.2, 0), p(0.5, 0));
  path.cubicTo(p(0.8, 0), p(1, 0.12), p(1, 0.45));
  path.lineTo(p(1, 0.88));
  // The control points at 1.02 lie outside the box, but the curve itself only gets down to 0.95.
  // The middle scallop rises to 0.81.
  path.quadTo(p(0.833, 1.02), p(0.667, 0.88));
  path.quadTo(p(0.5, 0.74), p(0.333, 0.88));
  path.quadTo(p(0.167, 1.02), p(0, 0.88));
  path.closeSubpath();
  return path;
}

QString ArtGeometry::ghost(double w, double h) { return svg(ghostPath(w, h)); }

QPainterPath ArtGeometry::sunglassLensesPath(double w, double h) {
  const auto p = [w, h](double x, double y) { return QPointF(x * w, y * h); };
  QPainterPath path;
  // The lenses span 0.05 to 0.45 and 0.55 to 0.95; the frame's bridge fills the gap between them.
  for (const double left : {0.05, 0.55}) {
    path.moveTo(p(left, 0.28));
    path.lineTo(p(left + 0.4, 0.28));
    path.lineTo(p(left + 0.4, 0.505));
    path.quadTo(p(left + 0.4, 0.78), p(left + 0.2, 0.78));
    path.quadTo(p(left, 0.78), p(left, 0.505));
    path.closeSubpath();
  }
  return path;
}

// Four open lines meant for a stroke: the top bar, the bridge and two short arms.
QPainterPath ArtGeometry::sunglassFramePath(double w, double h) {
  const auto p = [w, h](double x, double y) { return QPointF(x * w, y * h); };
  QPainterPath path;
  path.moveTo(p(0, 0.28));
  path.lineTo(p(1, 0.28));
  path.moveTo(p(0.45, 0.37));
  path.quadTo(p(0.5, 0.30), p(0.55, 0.37));
  path.moveTo(p(0, 0.28));
  path.lineTo(p(0, 0.16));
  path.moveTo(p(1, 0.28));
  path.lineTo(p(1, 0.16));
  return path;
}

QString ArtGeometry::sunglassLenses(double w, double h) { return svg(sunglassLensesPath(w, h)); }

QString ArtGeometry::sunglassFrame(double w, double h) { return svg(sunglassFramePath(w, h)); }

// Three letters are enough because QPainterPath stores quadratic curves and ellipses as cubics,
// and a closed subpath as a line back to its start; no "Z" is written. An empty path gives empty
// text.
QString ArtGeometry::svg(const QPainterPath& path) {
  QString out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement: out += QStringLiteral("M%1 %2 ").arg(number(e.x), number(e.y)); break;
      case QPainterPath::LineToElement: out += QStringLiteral("L%1 %2 ").arg(number(e.x), number(e.y)); break;
      case QPainterPath::CurveToElement: {
        // A cubic: this control point, then two data elements (second control point, end point).
        const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
        out += QStringLiteral("C%1 %2 %3 %4 %5 %6 ")
                   .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x), number(end.y));
        // Skips the two data elements just read, which would otherwise be visited as elements of
        // their own.
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement: break;
    }
  }
  return out.trimmed();
}

}  // namespace orvik
