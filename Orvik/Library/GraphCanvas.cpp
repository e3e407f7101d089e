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

QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
  return colour;
}

std::size_t kindIndex(Kind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

GraphCanvas::GraphCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setAcceptHoverEvents(false);  // hovering comes through the QML's HoverHandler
}

QObject* GraphCanvas::model() const { return model_.get(); }

void GraphCanvas::setModel(QObject* model) {
  if (!model_.follow(model)) return;
  model_.on({&AppModel::libraryGraphChanged, &AppModel::libraryGraphPositionsChanged, &AppModel::workspacesChanged},
            this, &GraphCanvas::graphReplaced);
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

void GraphCanvas::graphReplaced() {
  sizes_.clear();
  nameTexts_.clear();
  laidOut_ = false;
  update();
  emit graphChanged();
  // The index stays, but it may name another node now, or none.
  emit hoveredChanged();
}

void GraphCanvas::styleSet() {
  sizes_.clear();
  nameTexts_.clear();
  laidOut_ = false;
  update();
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
  view_ = view;
  laidOut_ = false;
  update();
  emit viewChanged();
}

void GraphCanvas::zoomIn() { setView({GraphGeometry::zoomedIn(view_.zoom), view_.panX, view_.panY}); }
void GraphCanvas::zoomOut() { setView({GraphGeometry::zoomedOut(view_.zoom), view_.panX, view_.panY}); }
void GraphCanvas::fit() { setView({}); }

void GraphCanvas::wheelZoom(double notches) {
  if (!std::isfinite(notches)) return;
  setView({GraphGeometry::clampZoom(view_.zoom * std::pow(GraphGeometry::zoomStep, notches)), view_.panX, view_.panY});
}

void GraphCanvas::dragTo(QPointF translation) {
  if (!dragStart_) dragStart_ = pan();
  setView({view_.zoom, dragStart_->x() + translation.x(), dragStart_->y() + translation.y()});
}

void GraphCanvas::endDrag() { dragStart_.reset(); }

void GraphCanvas::pinchTo(double scale) {
  if (!std::isfinite(scale)) return;
  if (!pinchStart_) pinchStart_ = view_.zoom;
  setView({GraphGeometry::clampZoom(*pinchStart_ * scale), view_.panX, view_.panY});
}

void GraphCanvas::endPinch() { pinchStart_.reset(); }

void GraphCanvas::setHovered(std::optional<std::size_t> node) {
  if (node == hovered_) return;
  // Only the two dots change: their neighbourhoods are drawn again.
  if (laidOut_) {
    for (const auto& changed : {hovered_, node})
      if (changed && *changed < points_.size()) update(dotBounds(*changed, true).toAlignedRect());
  } else {
    update();
  }
  hovered_ = node;
  emit hoveredChanged();
}

void GraphCanvas::hoverAt(QPointF at) {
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
  if (newGeometry.size() == oldGeometry.size()) return;
  laidOut_ = false;
  update();
}

QFont GraphCanvas::nameFont(Kind kind) const {
  QFont font(fontFamily_);
  font.setPixelSize(kind == Kind::section ? captionSize_ : smallCaptionSize_);
  if (kind == Kind::section) font.setBold(true);
  return font;
}

GraphGeometry::Size GraphCanvas::nameSize(std::size_t node) {
  const auto& nodes = model_->libraryGraph().nodes;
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
    const QColor colour = QColor::fromRgb(
        GraphGeometry::sectionColour(GraphGeometry::colourIndex(node.sectionID, model_->workspaces()), dark_));
    colours_.push_back(withOpacity(colour, node.kind == Kind::page ? 0.85 : 1.0));
  }
}

QRectF GraphCanvas::dotBounds(std::size_t node, bool grown) const {
  const double radius = GraphGeometry::dotRadius(model_->libraryGraph().nodes[node].kind) *
                            (grown ? GraphGeometry::hoverGrowth : 1.0) + 1;
  return {points_[node].x - radius, points_[node].y - radius, 2 * radius, 2 * radius};
}

void GraphCanvas::paint(QPainter* painter) {
  layOut();
  if (points_.empty() || !model_) return;
  const LibraryGraph& graph = model_->libraryGraph();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  // A hover change repaints two small rectangles: what lies outside them is skipped.
  const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect() : boundingRect();

  const std::array pens{QPen(withOpacity(lineColour_, 0.25), 0.6), QPen(withOpacity(linkColour_, 0.75), 1.4)};
  std::vector<QLineF> run;
  bool runIsLink = false;
  const auto flush = [&] {
    if (run.empty()) return;
    painter->setPen(pens[runIsLink ? 1 : 0]);
    painter->drawLines(run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  for (const LibraryGraph::Edge& edge : graph.edges) {
    if (edge.from >= points_.size() || edge.to >= points_.size()) continue;
    const QPointF from(points_[edge.from].x, points_[edge.from].y);
    const QPointF to(points_[edge.to].x, points_[edge.to].y);
    if (!clip.intersects(QRectF(from, to).normalized().adjusted(-1, -1, 1, 1))) continue;
    if (edge.isLink != runIsLink) flush();
    runIsLink = edge.isLink;
    run.emplace_back(from, to);
  }
  flush();

  painter->setPen(Qt::NoPen);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const bool grown = hovered_ == i;
    const QRectF bounds = dotBounds(i, grown);
    if (!clip.intersects(bounds)) continue;
    const double radius = GraphGeometry::dotRadius(graph.nodes[i].kind) * (grown ? GraphGeometry::hoverGrowth : 1.0);
    painter->setBrush(colours_[i]);
    painter->drawEllipse(QPointF(points_[i].x, points_[i].y), radius, radius);
  }

  const std::array fonts{nameFont(Kind::section), nameFont(Kind::folder), nameFont(Kind::page)};
  const std::array colours{withOpacity(textColour_, 0.95), withOpacity(textColour_, 0.95), withOpacity(textColour_, 0.75)};
  std::optional<Kind> current;
  for (const GraphGeometry::PlacedName& name : names_) {
    const QRectF rect(name.rect.left, name.rect.top, name.rect.width, name.rect.height);
    if (!clip.intersects(rect)) continue;
    const Kind kind = graph.nodes[name.node].kind;
    if (kind != current) {
      painter->setFont(fonts[kindIndex(kind)]);
      painter->setPen(colours[kindIndex(kind)]);
      current = kind;
    }
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, nameTexts_[name.node]);
  }
}

}  // namespace orvik
