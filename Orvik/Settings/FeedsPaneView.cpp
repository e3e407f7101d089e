/*
 * Reads the article order and the feed count straight from the host on every call and keeps no
 * copy, giving empty text and "0" when there is no state.
 */
#include "Settings/FeedsPaneView.hpp"

#include "AppModel/QmlValue.hpp"

namespace orvik {

using namespace sundrelane;

FeedsPaneView::FeedsPaneView(QObject* parent) : PaneView(parent) {}

void FeedsPaneView::follow() {
  on(&SettingsState::feedsChanged, this, &FeedsPaneView::changed);
  emit changed();
}

QString FeedsPaneView::sort() const { return state() ? qmlvalue::text(rawValue(state()->host().feedSort())) : QString(); }

void FeedsPaneView::setSort(const QString& sort) {
  const auto order = fromRawValue<FeedSort>(sort.toStdString());
  // Emits nothing itself; QML hears of the new order through feedsChanged.
  if (state() && order) state()->host().setFeedSort(*order);
}

QString FeedsPaneView::feedCount() const { return QString::number(state() ? state()->host().feedCount() : 0); }

}  // namespace orvik
