#include <algorithm>

#include "AppModel/AppModel.hpp"

namespace orvik {

using namespace std::chrono_literals;
using namespace sundrelane;

void AppModel::selectedIDAssigned(const OptionalUuid& old) {
  if (old == selectedID_) return;
  setErrorMessage(std::nullopt);
  setInfoNotice(std::nullopt);
  if (old) locks().lockWhenLeft(*old);
}

void AppModel::infoNoticeAssigned(const OptionalString&) {
  if (infoNotice_) scheduleClear(&AppModel::infoNotice_, 12s);
}

void AppModel::scheduleClear(OptionalString AppModel::*notice, std::chrono::milliseconds delay) {
  auto entry = std::find_if(clearTasks_.begin(), clearTasks_.end(), [&](const auto& e) { return e.first == notice; });
  if (entry == clearTasks_.end()) entry = clearTasks_.insert(clearTasks_.end(), {notice, nullptr});
  entry->second.reset();  // cancels the pending clearing of this line
  // The timer belongs to the model and dies with it, so it never fires for a model that is gone.
  entry->second = timers_->start(delay, [this, notice, sentence = this->*notice] {
    if (this->*notice != sentence) return;
    if (notice == &AppModel::infoNotice_) setInfoNotice(std::nullopt);
  });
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

std::shared_ptr<KnowledgeBase> AppModel::selectedKB() const {
  if (!selectedPage()) return nullptr;
  const auto found = kbs().find(selectedPage()->workspaceID);
  return found == kbs().end() ? nullptr : found->second;
}

}  // namespace orvik
