#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Feeds/FeedFetchError.hpp"
#include "Feeds/ParsedFeed.hpp"
#include "Platform/HttpMessage.hpp"
#include "Platform/HttpSession.hpp"

namespace sundrelane {

// The HTTP settings of one fetch: the session (time-outs, proxy, trust) and the headers of every request.
struct FeedFetchConfiguration {
  HttpSession session;
  std::vector<HttpHeader> headers;
};

// The feed reader's only way to the network: checks the address a user typed, and downloads and reads one
// feed document.
//
// A fetch asks the network gate first and sends nothing while it blocks; the transfer is cut off when the
// gate closes (blockedByKillSwitch either way, so the user reads why). It speaks https only, for the first request and for each of at most three redirects (each
// one checked before it is followed, and none carries a Referer); keeps no cookies, cache or connections
// from one fetch to the next; stops reading at FeedFetcher::maxBytes of (decoded) body, whatever length the
// server announced; and fails with one FeedFetchError whose sentence the app shows as it is. Any address
// range is fetched alike, a server on this machine or the local network included.
//
// Immutable; fetches may run on several threads at once, each with its own transfer.
class FeedFetcher {
 public:
  static constexpr std::size_t maxBytes = 2'000'000;
  static constexpr int maxRedirects = 3;

  using ConfigurationFactory = std::function<FeedFetchConfiguration()>;

  // Each fetch takes a new configuration from `makeConfiguration` (any thread), or the standard one when it
  // is empty.
  explicit FeedFetcher(ConfigurationFactory makeConfiguration = {});

  // The standard settings: idle time-out 20 s (also the limit for connecting), 30 s for the whole fetch with
  // its redirects, compressed bodies accepted, and the headers "Accept" ("application/rss+xml,
  // application/atom+xml, application/xml;q=0.9, text/xml;q=0.8") and "User-Agent" ("Orvik").
  static FeedFetchConfiguration standardConfiguration();

  // The https address `text` names: blanks and line breaks around it are ignored, and "https://" is put in
  // front when it holds no "://". Throws FeedFetchError: invalidAddress for an empty text, a space inside,
  // no host, a scheme other than http and https, or a user name or password; notHTTPS for an http address.
  // Pure; nothing is sent.
  static std::string validate(std::string_view text);

  // Downloads the feed at `url` and reads it (FeedParser). Checks only the gate and the scheme, not what
  // validate checks. A stop request on `stop` ends the fetch as a network failure. Throws only
  // FeedFetchError.
  ParsedFeed fetch(const std::string& url, std::stop_token stop = {}) const;

 private:
  ConfigurationFactory makeConfiguration_;
};

}  // namespace sundrelane
