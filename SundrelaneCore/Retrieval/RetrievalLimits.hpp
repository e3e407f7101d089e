#pragma once

#include <cstddef>

namespace sundrelane {

// How much Library text goes with one message. Counts are characters of excerpt text. A value.
struct RetrievalLimits {
  std::size_t maxPages = 5;               // most pages in one context; also each selector's limit
  std::size_t maxTotalCharacters = 14000; // all excerpts of one context together
  std::size_t maxPageCharacters = 5000;   // one page's excerpt
  std::size_t recentMessages = 3;         // the latest non-system messages that form the query

  bool operator==(const RetrievalLimits&) const = default;
};

}  // namespace sundrelane
