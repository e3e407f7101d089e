#pragma once

#include <string>

#include "Feeds/FeedFetcher.hpp"

namespace orvik {

// What the feed reader reaches of the rest of the app: the network for its downloads and the desktop for
// its links. The App gives one from the running app; a test gives its own. Main thread only.
class FeedsHost {
 public:
  virtual ~FeedsHost() = default;

  // The fetcher for one download; each download asks for a new one, so no connection or cookie outlives
  // it. Its fetches ask the network gate and are cut off when the gate closes.
  virtual sundrelane::FeedFetcher feedFetcher() const = 0;
  // Opens `url`, an http or https address, in the default browser; the outcome is not reported.
  virtual void openUrl(const std::string& url) = 0;
};

}  // namespace orvik
