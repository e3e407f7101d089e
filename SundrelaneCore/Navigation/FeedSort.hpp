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

}  // namespace sundrelane
