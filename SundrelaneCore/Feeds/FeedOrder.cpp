#include "Feeds/FeedOrder.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <numeric>

#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

// A title in the form whose bytes compare as the order compares titles: UTF-8 keeps the order of scalar
// values, and equal forms are exactly the canonically equivalent titles.
std::string orderKey(std::string_view title) { return Text::nfc(Text::lowercased(title)); }

// Newest first, an undated article counting as the earliest moment.
bool newerFirst(const FeedItem& a, const FeedItem& b) {
  return a.published && (!b.published || *a.published > *b.published);
}

}  // namespace

std::vector<FeedItem> sorted(const std::vector<FeedItem>& items, FeedSort order,
                             const std::function<std::string(const Uuid&)>& feedTitle) {
  std::vector<std::size_t> positions(items.size());
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  std::vector<std::string> keys;
  if (order == FeedSort::titleAZ) {
    keys.reserve(items.size());
    for (const FeedItem& item : items) keys.push_back(orderKey(item.title));
  } else if (order == FeedSort::byFeed) {
    std::map<Uuid, std::string> feedKeys;
    keys.reserve(items.size());
    for (const FeedItem& item : items) {
      auto found = feedKeys.find(item.feedID);
      if (found == feedKeys.end()) found = feedKeys.emplace(item.feedID, orderKey(feedTitle(item.feedID))).first;
      keys.push_back(found->second);
    }
  }

  const auto comesFirst = [&](std::size_t i, std::size_t j) {
    const FeedItem& a = items[i];
    const FeedItem& b = items[j];
    switch (order) {
      case FeedSort::newest: return newerFirst(a, b);
      case FeedSort::oldest: return a.published && (!b.published || *a.published < *b.published);
      case FeedSort::unreadFirst: return a.isRead != b.isRead ? !a.isRead : newerFirst(a, b);
      case FeedSort::byFeed: return keys[i] != keys[j] ? keys[i] < keys[j] : newerFirst(a, b);
      case FeedSort::titleAZ: return keys[i] < keys[j];
    }
    return false;
  };
  std::stable_sort(positions.begin(), positions.end(), comesFirst);

  std::vector<FeedItem> out;
  out.reserve(items.size());
  for (const std::size_t position : positions) out.push_back(items[position]);
  return out;
}

}  // namespace sundrelane
