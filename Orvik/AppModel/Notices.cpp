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

}  // namespace orvik
