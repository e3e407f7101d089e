#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Feeds/FeedState.hpp"
#include "Navigation/FeedSort.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// `items` in the order `order` names; a stable sort, so articles the order does not tell apart keep their
// order from `items`. The date rule: newest first, an undated article after every dated one.
// - newest: the date rule;
// - oldest: oldest first, undated articles again last;
// - unreadFirst: unread before read, then the date rule;
// - byFeed: by feed title (asked of `feedTitle` for the article's feed), then the date rule;
// - titleAZ: by title.
// Titles compare lower-cased (Unicode's default mapping, no locale), by Unicode scalar values after
// canonical composition, with no locale collation: "Z" comes before "É", and canonically equivalent
// titles are equal. `feedTitle` is asked once per feed and only by byFeed.
std::vector<FeedItem> sorted(const std::vector<FeedItem>& items, FeedSort order,
                             const std::function<std::string(const Uuid&)>& feedTitle);

}  // namespace sundrelane
