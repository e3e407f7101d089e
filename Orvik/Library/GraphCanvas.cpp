/*
 * Draws the graph in three layers, lines below dots below names, and turns pointer operations into
 * zoom, pan, hover and page selection. Changes only mark caches as stale and ask for a repaint;
 * layOut() rebuilds the points, hit grid, names and colours when a paint or a pointer query next
 * needs them. The lines live in an image with its own validity flag, since they cost the most and
 * survive a pan. Empty points_ stands for nothing to draw or hit.
 */
#include "GraphCanvas.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <cmath>

#include "AppModel/QmlValue.hpp"
#include "Library/LibraryHomeTexts.hpp"

namespace orvik {

using namespace sundrelane;
using Kind = LibraryGraph::Kind;

namespace {

// Scales the opacity the colour already has: 0.5 with an `opacity` of 0.25 gives 0.125.
QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
  return colour;
}

std::size_t kindIndex(Kind kind) { return static_cast<std::size_t>(kind); }

// Strokes a straight line `width` pixels wide into `image` (premultiplied ARGB), antialiased by the share of
// each pixel the line covers across its direction. Drawn by hand: the raster engine hands every long
// antialiased line to its thread pool, which costs more than the line when there are thousands of them.
void strokeLine(QImage& image, QPointF from, QPointF to, double width, QColor colour) {
  double x0 = from.x(), y0 = from.y(), x1 = to.x(), y1 = to.y();
  // The casts to int below have no defined result for NaN or infinity.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // A steep line has its axes swapped, so the loop always walks the longer axis and the slope
  // stays within -1 to 1. The swap is undone for each pixel where x and y are chosen.
  const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
  if (steep) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int major = steep ? image.height() : image.width();
  const int minor = steep ? image.width() : image.height();
  const double slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0;
  // Half the line's extent along the minor axis, which exceeds half its width once it slants. A
  // width of 2 gives 1 at slope 0 and about 1.41 at slope 1.
  const double half = width * std::sqrt(1 + slope * slope) / 2;
  const int first = static_cast<int>(std::max(0.0, std::floor(x0)));
  // The clamps keep writes inside the image. A line that ends left of it, say at -5, gets a last
  // of -5 against a first of 0, and nothing is drawn.
  const int last = static_cast<int>(std::min(static_cast<double>(major - 1), std::floor(x1)));
  const double alpha = colour.alphaF();
  // The colour, opaque; its opacity and the cover weigh it in `mix`, two channels at a time.
  const quint32 source = 0xff000000u | (colour.rgb() & 0xffffffu);
  uchar* bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  for (int i = first; i <= last; ++i) {
    // The line's height is taken at the middle of the pixel column, hence the half.
    const double centre = y0 + slope * (i + 0.5 - x0);
    const double low = centre - half, high = centre + half;
    const int top = static_cast<int>(std::max(0.0, std::floor(low)));
    const int bottom = static_cast<int>(std::min(static_cast<double>(minor - 1), std::floor(high)));
    for (int r = top; r <= bottom; ++r) {
      // The part of this pixel between the line's two edges. With a centre of 5.2 and a half of
      // 0.7 the line spans 4.5 to 5.9, so row 4 is covered by 0.5 and row 5 by 0.9.
      const double cover = std::min(r + 1.0, high) - std::max(static_cast<double>(r), low);
      if (cover <= 0) continue;
      // The weight runs from 0 to 256, not 255, so that the shift by 8 divides exactly and full
      // cover replaces the pixel. An opacity of 0.75 with half cover gives 96.
      const quint32 k = static_cast<quint32>(std::min(1.0, alpha * cover) * 256 + 0.5);
      const int x = steep ? r : i, y = steep ? i : r;
      auto* pixel = reinterpret_cast<quint32*>(bits + y * stride) + x;
      const quint32 was = *pixel;
      // Red and blue sit 16 bits apart, which leaves each room for its product. The two weights
      // add up to 256, so a channel reaches at most 255 * 256 and cannot spill into its neighbour.
      const quint32 redBlue = (((source & 0xff00ffu) * k + (was & 0xff00ffu) * (256 - k)) >> 8) & 0xff00ffu;
      // Alpha and green are shifted down to be multiplied, and the product leaves them back in
      // place. As the source's alpha is 255, colour and alpha are weighed alike and the pixel
      // stays premultiplied.
      const quint32 alphaGreen = (((source >> 8) & 0xff00ffu) * k + ((was >> 8) & 0xff00ffu) * (256 - k)) & 0xff00ff00u;
      *pixel = redBlue | alphaGreen;
    }
  }
}

}  // namespace

GraphCanvas::GraphCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptHoverEvents(false);  // hovering comes through the QML's HoverHandler
}

QObject* GraphCanvas::model() const { return model_.get(); }

void GraphCanvas::setModel(QObject* model) {
  if (!model_.follow(model)) return;
  for (auto change : {&LibraryState::graphChanged, &LibraryState::sectionsChanged})
    model_.on(change, this, &GraphCanvas::graphReplaced);
  graphReplaced();
  emit modelChanged();
}

QString GraphCanvas::caption() const {
  if (!model_ || !hovered_ || *hovered_ >= model_->libraryGraph().nodes.size()) return {};
  return qmlvalue::text(LibraryHomeTexts::caption(model_->libraryGraph().nodes[*hovered_], model_->workspaces()));
}

QString GraphCanvas::accessibleName() const {
  return qmlvalue::text(LibraryHomeTexts::accessibleName(model_ ? model_->libraryGraph() : LibraryGraph{}));
}

// Only marks and schedules: several changes before the next frame share one layout and one paint.
void GraphCanvas::repaintAll(bool keepLines) {
  laidOut_ = false;
  if (!keepLines) linesDrawn_ = false;
  repaintPending_ = true;
  update();
}

void GraphCanvas::graphReplaced() {
  // nameSize() compares only the number of nodes, so a new graph with as many nodes as the old one
  // would keep the old names if these were not cleared.
  sizes_.clear();
  nameTexts_.clear();
  repaintAll();
  emit graphChanged();
  // The index stays, but it may name another node now, or none.
  emit hoveredChanged();
}

// Drops everything for any style change, because the theme's values are baked into the caches:
// fonts into the sizes, `dark_` into the dot colours, line colours into the lines layer.
void GraphCanvas::styleSet() {
  sizes_.clear();
  nameTexts_.clear();
  repaintAll();
  emit styleChanged();
}

void GraphCanvas::setTextColour(const QColor& colour) {
  if (colour == textColour_) return;
  textColour_ = colour;
  styleSet();
}
void GraphCanvas::setLineColour(const QColor& colour) {
  if (colour == lineColour_) return;
  lineColour_ = colour;
  styleSet();
}
void GraphCanvas::setLinkColour(const QColor& colour) {
  if (colour == linkColour_) return;
  linkColour_ = colour;
  styleSet();
}
void GraphCanvas::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  styleSet();
}
void GraphCanvas::setFontFamily(const QString& family) {
  if (family == fontFamily_) return;
  fontFamily_ = family;
  styleSet();
}
void GraphCanvas::setCaptionSize(int size) {
  if (size == captionSize_) return;
  captionSize_ = size;
  styleSet();
}
void GraphCanvas::setSmallCaptionSize(int size) {
  if (size == smallCaptionSize_) return;
  smallCaptionSize_ = size;
  styleSet();
}

void GraphCanvas::setView(GraphGeometry::View view) {
  if (view == view_) return;
  // At an unchanged zoom the lines keep their shape and only move, so paint() can shift the layer
  // it has.
  const bool panOnly = view.zoom == view_.zoom;
  view_ = view;
  repaintAll(panOnly);
  emit viewChanged();
}

void GraphCanvas::zoomIn() { setView({GraphGeometry::zoomedIn(view_.zoom), view_.panX, view_.panY}); }
void GraphCanvas::zoomOut() { setView({GraphGeometry::zoomedOut(view_.zoom), view_.panX, view_.panY}); }
void GraphCanvas::fit() { setView({}); }

void GraphCanvas::wheelZoom(double notches) {
  if (!std::isfinite(notches)) return;
  // Each notch multiplies the zoom: from 1, two notches give 1.5625 and minus one gives 0.8.
  setView({GraphGeometry::clampZoom(view_.zoom * std::pow(GraphGeometry::zoomStep, notches)), view_.panX, view_.panY});
}

void GraphCanvas::dragTo(QPointF translation) {
  // Translations count from the drag's start, not from the last call: with a start at 10, calls
  // with 5 and then 8 give 15 and 18. Without endDrag() the next drag would jump back to this
  // start.
  if (!dragStart_) dragStart_ = pan();
  setView({view_.zoom, dragStart_->x() + translation.x(), dragStart_->y() + translation.y()});
}

void GraphCanvas::endDrag() { dragStart_.reset(); }

void GraphCanvas::pinchTo(double scale) {
  if (!std::isfinite(scale)) return;
  if (!pinchStart_) pinchStart_ = view_.zoom;
  // The limit applies to the result, not to the stored start. A pinch from zoom 4 to scale 2 stops
  // at 6, and returning to scale 1 gives 4 again.
  setView({GraphGeometry::clampZoom(*pinchStart_ * scale), view_.panX, view_.panY});
}

void GraphCanvas::endPinch() { pinchStart_.reset(); }

void GraphCanvas::setHovered(std::optional<std::size_t> node) {
  if (node == hovered_) return;
  // Only the two dots change: their neighbourhoods are drawn again, unless the whole canvas is due anyway
  // (a smaller rectangle would narrow that repaint).
  if (laidOut_ && !repaintPending_) {
    // `hovered_` still names the old node here. Both rectangles take the grown size, since one dot
    // shrinks from it and the other grows to it.
    for (const auto& changed : {hovered_, node})
      if (changed && *changed < points_.size()) update(dotBounds(*changed, true).toAlignedRect());
  } else {
    // The flag is needed besides `laidOut_`, because a pointer query may have laid out again
    // before the pending paint has run.
    repaintPending_ = true;
    update();
  }
  hovered_ = node;
  emit hoveredChanged();
}

void GraphCanvas::hoverAt(QPointF at) {
  // The view may have changed since the last paint; the pointer must be tested against the new
  // positions.
  layOut();
  setHovered(grid_.nearest({at.x(), at.y()}));
}

void GraphCanvas::leave() { setHovered(std::nullopt); }

int GraphCanvas::nodeAt(QPointF at) {
  layOut();
  const auto node = grid_.nearest({at.x(), at.y()});
  return node ? static_cast<int>(*node) : -1;
}

QPointF GraphCanvas::pointOf(int index) {
  layOut();
  if (index < 0 || static_cast<std::size_t>(index) >= points_.size()) return {-1, -1};
  return {points_[static_cast<std::size_t>(index)].x, points_[static_cast<std::size_t>(index)].y};
}

void GraphCanvas::click(QPointF at) {
  if (!model_) return;
  const int node = nodeAt(at);
  if (node < 0) return;
  const LibraryGraph::Node& picked = model_->libraryGraph().nodes[static_cast<std::size_t>(node)];
  if (!picked.pageID) return;  // a section or a folder
  model_->setSelectedPage(PageRef{picked.sectionID, *picked.pageID});
}

void GraphCanvas::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // A mere move changes nothing, as all cached positions are relative to the item.
  if (newGeometry.size() == oldGeometry.size()) return;
  repaintAll();
}

QFont GraphCanvas::nameFont(Kind kind) const {
  QFont font(fontFamily_);
  font.setPixelSize(kind == Kind::section ? captionSize_ : smallCaptionSize_);
  if (kind == Kind::section) font.setBold(true);
  return font;
}

GraphGeometry::Size GraphCanvas::nameSize(std::size_t node) {
  const auto& nodes = model_->libraryGraph().nodes;
  // Both vectors are sized together on the first request after a clear; entries are then filled
  // only for the nodes asked about.
  if (sizes_.size() != nodes.size()) {
    sizes_.assign(nodes.size(), std::nullopt);
    nameTexts_.assign(nodes.size(), QString());
  }
  if (!sizes_[node]) {
    // Measured once per graph and font; a name wider than the box is cut with an ellipsis.
    const QFontMetricsF metrics(nameFont(nodes[node].kind));
    QString text = qmlvalue::text(nodes[node].title);
    double width = metrics.horizontalAdvance(text);
    if (width > GraphGeometry::nameMaxWidth) {
      text = metrics.elidedText(text, Qt::ElideRight, GraphGeometry::nameMaxWidth);
      width = std::min(metrics.horizontalAdvance(text), GraphGeometry::nameMaxWidth);
    }
    sizes_[node] = GraphGeometry::Size{width, std::min(metrics.height(), GraphGeometry::nameMaxHeight)};
    nameTexts_[node] = std::move(text);
  }
  return *sizes_[node];
}

void GraphCanvas::layOut() {
  if (laidOut_) return;
  // Set before the early returns, so a missing library or a graph that cannot be drawn counts as
  // laid out and is not tried again until something calls repaintAll().
  laidOut_ = true;
  points_.clear();
  names_.clear();
  colours_.clear();
  grid_ = {};
  if (!model_) return;
  const LibraryGraph& graph = model_->libraryGraph();
  const auto& positions = model_->libraryGraphPositions();
  if (!GraphGeometry::drawable(graph, positions)) return;
  const GraphGeometry::Size area{width(), height()};
  points_ = GraphGeometry::screenAll(positions, area, view_);
  grid_ = GraphGeometry::HitGrid(graph, points_, area);
  names_ = GraphGeometry::placeNames(graph, points_, view_.zoom, [this](std::size_t node) { return nameSize(node); });
  colours_.reserve(graph.nodes.size());
  for (const auto& node : graph.nodes) {
    // The colour depends on the section's place among the workspaces, which is why a change of
    // sections also drops the layout.
    const QColor colour = QColor::fromRgb(
        GraphGeometry::sectionColour(GraphGeometry::colourIndex(node.sectionID, model_->workspaces()), dark_));
    colours_.push_back(withOpacity(colour, node.kind == Kind::page ? 0.85 : 1.0));
  }
}

QRectF GraphCanvas::dotBounds(std::size_t node, bool grown) const {
  // The extra point leaves room for the antialiased rim: a radius of 4 gives a square 10 wide.
  const double radius = GraphGeometry::dotRadius(model_->libraryGraph().nodes[node].kind) *
                            (grown ? GraphGeometry::hoverGrowth : 1.0) + 1;
  return {points_[node].x - radius, points_[node].y - radius, 2 * radius, 2 * radius};
}

void GraphCanvas::drawLines(qreal scale) {
  linesDrawn_ = true;
  linesPan_ = pan();
  // With a width of 800 points and a scale of 2, the layer is (800 + 400) * 2 = 2400 pixels wide.
  const QSize pixels(static_cast<int>(std::ceil((width() + 2 * linesMargin) * scale)),
                     static_cast<int>(std::ceil((height() + 2 * linesMargin) * scale)));
  if (lines_.size() != pixels) lines_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  lines_.fill(Qt::transparent);
  lines_.setDevicePixelRatio(scale);
  if (lines_.isNull() || points_.empty()) return;
  const QColor structure = withOpacity(lineColour_, 0.25);
  const QColor link = withOpacity(linkColour_, 0.75);
  const auto at = [&](std::size_t node) {
    // strokeLine() works in the layer's pixels, so points are moved by the margin and then scaled.
    // At scale 2, (10, -50) becomes (420, 300): outside the canvas, yet inside the layer.
    return QPointF((points_[node].x + linesMargin) * scale, (points_[node].y + linesMargin) * scale);
  };
  for (const LibraryGraph::Edge& edge : model_->libraryGraph().edges) {
    // An edge may name a node the graph does not have; it is skipped.
    if (edge.from >= points_.size() || edge.to >= points_.size()) continue;
    strokeLine(lines_, at(edge.from), at(edge.to), (edge.isLink ? 1.4 : 0.6) * scale, edge.isLink ? link : structure);
  }
}

void GraphCanvas::paint(QPainter* painter) {
  repaintPending_ = false;
  layOut();
  if (points_.empty() || !model_) return;
  const LibraryGraph& graph = model_->libraryGraph();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  // A hover change repaints two small rectangles: what lies outside them is skipped.
  const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect() : boundingRect();

  const qreal scale = painter->deviceTransform().m11() > 0 ? painter->deviceTransform().m11() : 1;
  // How far the view has been panned since the layer was drawn. A pan of 150 puts the layer's left
  // edge at 150 - 200 = -50, still outside the canvas; beyond 200 a bare strip would show, so the
  // lines are drawn again.
  QPointF shift = pan() - linesPan_;
  if (!linesDrawn_ || !qFuzzyCompare(lines_.devicePixelRatio(), scale) || std::abs(shift.x()) > linesMargin ||
      std::abs(shift.y()) > linesMargin) {
    drawLines(scale);
    shift = {};
  }
  painter->drawImage(shift - QPointF(linesMargin, linesMargin), lines_);

  painter->setPen(Qt::NoPen);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const bool grown = hovered_ == i;
    const QRectF bounds = dotBounds(i, grown);
    if (!clip.intersects(bounds)) continue;
    const double radius = GraphGeometry::dotRadius(graph.nodes[i].kind) * (grown ? GraphGeometry::hoverGrowth : 1.0);
    painter->setBrush(colours_[i]);
    painter->drawEllipse(QPointF(points_[i].x, points_[i].y), radius, radius);
  }

  // Both arrays are indexed by kindIndex(), so their order must follow the values of Kind.
  const std::array fonts{nameFont(Kind::section), nameFont(Kind::folder), nameFont(Kind::page)};
  const std::array colours{withOpacity(textColour_, 0.95), withOpacity(textColour_, 0.95), withOpacity(textColour_, 0.75)};
  std::optional<Kind> current;
  for (const GraphGeometry::PlacedName& name : names_) {
    const QRectF rect(name.rect.left, name.rect.top, name.rect.width, name.rect.height);
    if (!clip.intersects(rect)) continue;
    const Kind kind = graph.nodes[name.node].kind;
    // Font and pen are set only when the kind changes. `current` starts empty, so the first name
    // drawn also replaces the dots' NoPen, with which no text would appear.
    if (kind != current) {
      painter->setFont(fonts[kindIndex(kind)]);
      painter->setPen(colours[kindIndex(kind)]);
      current = kind;
    }
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, nameTexts_[name.node]);
  }
}

}  // namespace orvik
