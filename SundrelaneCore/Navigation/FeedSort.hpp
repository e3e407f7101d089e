#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Platform/RawValues.hpp"

namespace sundrelane {

// The order of the feed reader's articles; stored by its raw value.
enum class FeedSort { newest, oldest, unreadFirst, byFeed, titleAZ };

template <>
struct RawValueTable<FeedSort> {
  static constexpr std::array<std::pair<FeedSort, std::string_view>, 5> cases{{
      {FeedSort::newest, "newest"},
      {FeedSort::oldest, "oldest"},
      {FeedSort::unreadFirst, "unreadFirst"},
      {FeedSort::byFeed, "byFeed"},
      {FeedSort::titleAZ, "titleAZ"},
  }};
};

// The order's name in the article-order menu.
constexpr std::string_view title(FeedSort order) noexcept {
  switch (order) {
    case FeedSort::newest: return "Newest first";
    case FeedSort::oldest: return "Oldest first";
    case FeedSort::unreadFirst: return "Unread first";
    case FeedSort::byFeed: return "By feed";
    case FeedSort::titleAZ: return "Title A to Z";
  }
  return {};
}

}  // namespace sundrelane
