#include <algorithm>

#include "AppModel/AppModel.hpp"

namespace orvik {

using namespace std::chrono_literals;
using namespace sundrelane;

void AppModel::selectedIDAssigned(const OptionalUuid& old) {
  if (old == selectedID_) return;
  notices_.clearChatLines();
  if (old) locks().lockWhenLeft(*old);
}

std::vector<SidebarTab> AppModel::visibleTabs() const {
  std::vector<SidebarTab> out;
  for (const auto tab : preferences_.tabOrder())
    if (!preferences_.hiddenTabs().contains(tab)) out.push_back(tab);
  return out;
}

std::optional<FeedItem> AppModel::currentFeedItem() const {
  if (sidebarMode_ != SidebarMode::rss || !selectedFeedItemID_) return std::nullopt;
  const auto& items = feedState_.items;
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const FeedItem& item) { return item.id == *selectedFeedItemID_; });
  if (found == items.end()) return std::nullopt;
  return *found;
}

}  // namespace orvik
