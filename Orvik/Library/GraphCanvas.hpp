#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "Base/StateLink.hpp"
#include "LibraryState.hpp"
#include "Library/GraphGeometry.hpp"

namespace orvik {

// The Library graph, drawn in one pass on one surface: structure and link lines, a dot per section, folder
// and page in its section's colour, and the names that fit. It keeps the view's own state (zoom, pan, the
// node under the pointer), which starts fresh with each canvas and is never stored; a click on a page's
// dot opens the page. The QML around it turns pointer input into the operations below.
//
// Geometry is cached: the screen points, the hit grid and the placed names are worked out again only when
// the graph, the area or the view changes, and each name is measured once per graph. A hover change
// repaints only the two dots' neighbourhoods. Main thread only.
class GraphCanvas : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(double zoom READ zoom NOTIFY viewChanged)
  Q_PROPERTY(QPointF pan READ pan NOTIFY viewChanged)
  // The node under the pointer, or -1.
  Q_PROPERTY(int hovered READ hovered NOTIFY hoveredChanged)
  // The hovered node's caption; empty when nothing is hovered or the index names no node of the graph.
  Q_PROPERTY(QString caption READ caption NOTIFY hoveredChanged)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY graphChanged)
  // The theme's colours and the names' font.
  Q_PROPERTY(QColor textColour MEMBER textColour_ WRITE setTextColour NOTIFY styleChanged)
  Q_PROPERTY(QColor lineColour MEMBER lineColour_ WRITE setLineColour NOTIFY styleChanged)
  Q_PROPERTY(QColor linkColour MEMBER linkColour_ WRITE setLinkColour NOTIFY styleChanged)
  Q_PROPERTY(bool dark MEMBER dark_ WRITE setDark NOTIFY styleChanged)
  Q_PROPERTY(QString fontFamily MEMBER fontFamily_ WRITE setFontFamily NOTIFY styleChanged)
  Q_PROPERTY(int captionSize MEMBER captionSize_ WRITE setCaptionSize NOTIFY styleChanged)
  Q_PROPERTY(int smallCaptionSize MEMBER smallCaptionSize_ WRITE setSmallCaptionSize NOTIFY styleChanged)

 public:
  explicit GraphCanvas(QQuickItem* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  double zoom() const { return view_.zoom; }
  QPointF pan() const { return {view_.panX, view_.panY}; }
  int hovered() const { return hovered_ ? static_cast<int>(*hovered_) : -1; }
  QString caption() const;
  QString accessibleName() const;
  void setTextColour(const QColor& colour);
  void setLineColour(const QColor& colour);
  void setLinkColour(const QColor& colour);
  void setDark(bool dark);
  void setFontFamily(const QString& family);
  void setCaptionSize(int size);
  void setSmallCaptionSize(int size);

  // The zoom buttons: ×1.25 up to 6, ÷1.25 down to 0.3, and back to zoom 1 with no pan.
  Q_INVOKABLE void zoomIn();
  Q_INVOKABLE void zoomOut();
  Q_INVOKABLE void fit();
  // Ctrl and the wheel: `notches` of ×1.25 (negative: out), within the same limits.
  Q_INVOKABLE void wheelZoom(double notches);
  // A drag's total translation since it began; the pan it began with is kept until endDrag().
  Q_INVOKABLE void dragTo(QPointF translation);
  Q_INVOKABLE void endDrag();
  // A pinch's total scale since it began; the zoom it began with is kept until endPinch().
  Q_INVOKABLE void pinchTo(double scale);
  Q_INVOKABLE void endPinch();
  // The pointer moved to `at`, or left the canvas.
  Q_INVOKABLE void hoverAt(QPointF at);
  Q_INVOKABLE void leave();
  // A click at `at`: a page's dot opens the page; anything else does nothing.
  Q_INVOKABLE void click(QPointF at);
  // The node at `at`, or -1.
  Q_INVOKABLE int nodeAt(QPointF at);
  // Where node `index` is drawn (tests and benchmarks aim with it); (-1, -1) for no such node.
  Q_INVOKABLE QPointF pointOf(int index);

  void paint(QPainter* painter) override;

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void viewChanged();
  Q_SIGNAL void hoveredChanged();
  Q_SIGNAL void graphChanged();
  Q_SIGNAL void styleChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void graphReplaced();
  void setView(sundrelane::GraphGeometry::View view);
  void setHovered(std::optional<std::size_t> node);
  // Works out the screen points, the hit grid and the names when something they depend on changed.
  void layOut();
  QFont nameFont(sundrelane::LibraryGraph::Kind kind) const;
  sundrelane::GraphGeometry::Size nameSize(std::size_t node);
  QRectF dotBounds(std::size_t node, bool grown) const;
  void styleSet();
  // Lays out and draws everything again; with `keepLines` (a pan) the lines layer may still serve.
  void repaintAll(bool keepLines = false);
  // Draws the lines into `lines_` at `scale` device pixels per point, for the view as it is now.
  void drawLines(qreal scale);

  StateLink<LibraryState> model_;
  sundrelane::GraphGeometry::View view_;
  std::optional<QPointF> dragStart_;
  std::optional<double> pinchStart_;
  std::optional<std::size_t> hovered_;

  QColor textColour_{Qt::black};
  QColor lineColour_{Qt::gray};
  QColor linkColour_{Qt::blue};
  bool dark_ = false;
  QString fontFamily_;
  int captionSize_ = 12;
  int smallCaptionSize_ = 11;

  // The cache, valid while `laidOut_`.
  bool laidOut_ = false;
  std::vector<sundrelane::GraphGeometry::Point> points_;
  sundrelane::GraphGeometry::HitGrid grid_;
  std::vector<sundrelane::GraphGeometry::PlacedName> names_;
  std::vector<QColor> colours_;  // each node's dot colour, with its opacity
  // Each node's name size and the text drawn (elided to the box), measured once per graph and font.
  std::vector<std::optional<sundrelane::GraphGeometry::Size>> sizes_;
  std::vector<QString> nameTexts_;
  // The lines, drawn into a layer of their own that reaches `linesMargin` points past every edge: a hover
  // repaint copies them, and a pan shifts them until it has moved further than the margin.
  static constexpr double linesMargin = 200;
  QImage lines_;
  bool linesDrawn_ = false;
  QPointF linesPan_;  // the pan they were drawn for
  // A repaint of the whole canvas is due.
  bool repaintPending_ = true;
};

}  // namespace orvik
