#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Base/StateSingleton.hpp"
#include "Base/StateValue.hpp"
#include "Feeds/FeedState.hpp"
#include "Feeds/FeedStore.hpp"
#include "Navigation/Places.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the feed reader's values: X(Type, name, Name, initial value, Publish rule).
#define ORVIK_FEEDS_VALUES(X)                                                              \
  X(sundrelane::FeedState, feedState, FeedState, {}, ifChanged)                            \
  X(std::shared_ptr<sundrelane::FeedStore>, feedStore, FeedStore, {}, always)              \
  X(std::optional<std::string>, feedMessage, FeedMessage, {}, ifChanged)                   \
  X(std::optional<std::string>, selectedFeedItemID, SelectedFeedItemID, {}, ifChanged)

// The feed reader: the followed feeds and their articles, the sealed file they are kept in, the reader's
// notice line and the article selected. Made once by the App, which hands it the store start-up opens and
// what was read from it, and tells it which page shows. Main thread only.
class FeedsState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  explicit FeedsState(QObject* parent);

  ORVIK_STATE_SINGLETON(FeedsState, "orvikFeedsState")

  ORVIK_FEEDS_VALUES(ORVIK_STATE_VALUE)

 public:
  // The page the sidebar shows; without one the reader is never shown.
  void setPlace(std::function<sundrelane::SidebarMode()> place) { place_ = std::move(place); }

  // ---- Start-up ----

  // Takes the feeds' store, and then what it held; a file that could not be read leaves the reader empty
  // and says so in feedMessage (the store sets the file aside when it next saves).
  void open(std::shared_ptr<sundrelane::FeedStore> store) { setFeedStore(std::move(store)); }
  void feedsRead(sundrelane::FeedState state) { setFeedState(std::move(state)); }
  void feedsUnreadable();

  // On the reader page, the first article of feedState whose id is selectedFeedItemID; nothing on any
  // other page, with no article selected, or when no article has that id.
  std::optional<sundrelane::FeedItem> currentFeedItem() const;

 private:
  std::function<sundrelane::SidebarMode()> place_;
};

}  // namespace orvik
