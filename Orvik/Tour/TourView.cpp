/*
 * Places the tour's cut-out and card in the overlay's coordinates. A new model, a new overlay, a
 * stop change or the overlay moving to another window leads to follow(), which ties place() to the
 * window's frames or unties it. place() keeps no memory of the anchor: it looks it up by name on
 * each call and compares the outcome with the stored one.
 */
#include "Tour/TourView.hpp"

#include <QQuickWindow>

#include "Base/TourAnchor.hpp"
#include "Onboarding/Tour.hpp"

namespace orvik {

using namespace sundrelane;

TourView::TourView(QObject* parent) : QObject(parent) {}

QObject* TourView::model() const { return model_.get(); }

void TourView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  model_.on(&TourState::stepChanged, this, [this] {
    follow();
    place();
  });
  follow();
  place();
  emit modelChanged();
}

void TourView::setOverlay(QQuickItem* overlay) {
  if (overlay == overlay_) return;
  if (overlay_) overlay_->disconnect(this);
  overlay_ = overlay;
  if (overlay) connect(overlay, &QQuickItem::windowChanged, this, [this] { follow(); });
  follow();
  place();
  emit overlayChanged();
}

void TourView::follow() {
  // Dropped first, so that at most one connection is live; otherwise each stop change would add
  // another place() per frame.
  QObject::disconnect(frames_);
  QQuickWindow* window = overlay_ ? overlay_->window() : nullptr;
  if (window && model_ && model_->running())
    frames_ = connect(window, &QQuickWindow::afterAnimating, this, &TourView::place);
}

void TourView::place() {
  std::optional<TourRect> cut;
  double width = 0;
  double height = 0;
  if (overlay_) {
    width = overlay_->width();
    height = overlay_->height();
    const QString name = model_ ? model_->anchor() : QString();
    if (QQuickItem* anchor = name.isEmpty() ? nullptr : TourAnchor::find(name, overlay_->window())) {
      const QRectF bounds = anchor->mapRectToItem(overlay_, QRectF(0, 0, anchor->width(), anchor->height()));
      cut = Tour::cutOut({bounds.x(), bounds.y(), bounds.width(), bounds.height()});
    }
  }
  const TourPoint centre = Tour::cardPosition(cut, width, height);
  const QRectF rect = cut ? QRectF(cut->x, cut->y, cut->width, cut->height) : QRectF();
  const QPointF point(centre.x, centre.y);
  // Runs every frame, so an unchanged result must emit nothing, or the bindings would be evaluated
  // again each time. Qt compares these rectangles and points approximately, which also hides
  // rounding noise.
  if (cut.has_value() == hasCutOut_ && rect == cutOut_ && point == cardCentre_) return;
  hasCutOut_ = cut.has_value();
  cutOut_ = rect;
  cardCentre_ = point;
  emit placed();
}

}  // namespace orvik
