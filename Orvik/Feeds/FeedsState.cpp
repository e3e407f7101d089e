#include "Feeds/FeedsState.hpp"

#include <algorithm>

namespace orvik {

using namespace sundrelane;

FeedsState::FeedsState(QObject* parent) : QObject(parent) {}

void FeedsState::feedsUnreadable() {
  setFeedMessage("Couldn’t read your saved feeds, so the RSS Reader starts empty. The file was left as it is.");
}

std::optional<FeedItem> FeedsState::currentFeedItem() const {
  if (!place_ || place_() != SidebarMode::rss || !selectedFeedItemID_) return std::nullopt;
  const auto& items = feedState_.items;
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const FeedItem& item) { return item.id == *selectedFeedItemID_; });
  if (found == items.end()) return std::nullopt;
  return *found;
}

}  // namespace orvik
