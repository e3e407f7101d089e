/*
 * Makes the error of a failed fetch together with its sentence for the user. Every constructor and
 * factory ends in the private constructor, which builds the sentence once and stores it, so what()
 * only hands out a pointer and cannot fail.
 */
#include "Feeds/FeedFetchError.hpp"

#include <utility>

#include "Platform/NetworkGate.hpp"

namespace sundrelane {

namespace {

std::string sentenceFor(FeedFetchError::Case kind, int status, const std::string& detail) {
  using Case = FeedFetchError::Case;
  switch (kind) {
    case Case::badStatus: return "The site answered with an error (" + std::to_string(status) + ").";
    case Case::network: return "Couldn\u2019t reach the feed: " + detail;
    case Case::invalidAddress: return "That doesn\u2019t look like a web address.";
    case Case::notHTTPS:
      return "Orvik only reads feeds over a secure (https) connection. Try the https version of the address.";
    case Case::tooLarge: return "That feed is too large to read safely.";
    case Case::tooManyRedirects: return "The address sent Orvik around too many times.";
    case Case::redirectedToInsecure:
      return "The address tried to send Orvik to an insecure (http) page, so it was stopped.";
    case Case::notAFeed: return "That address did not return an RSS or Atom feed.";
    case Case::blockedByKillSwitch: return std::string(NetworkGate::explanation);
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace

// The sentence is built from the members, since `detail` has been moved from by then. This relies
// on message_ being declared last in the class.
FeedFetchError::FeedFetchError(Case kind, int status, std::string detail)
    : kind_(kind), status_(status), detail_(std::move(detail)), message_(sentenceFor(kind_, status_, detail_)) {}

// A badStatus made this way would read "(0)"; the factories below carry the payload.
FeedFetchError::FeedFetchError(Case kind) : FeedFetchError(kind, 0, {}) {}

FeedFetchError FeedFetchError::badStatus(int status) { return FeedFetchError(Case::badStatus, status, {}); }

FeedFetchError FeedFetchError::network(std::string detail) {
  return FeedFetchError(Case::network, 0, std::move(detail));
}

}  // namespace sundrelane
