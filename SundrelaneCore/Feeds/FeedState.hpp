#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Feeds/ParsedFeed.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// One followed feed. A plain value identified by `id`; equal when all five fields are.
struct Feed {
  Uuid id;
  std::string url;     // the feed document's address; part of every article id of the feed
  std::string title;   // replaced by the feed's own title whenever a merge brings a non-empty one
  Date addedAt{};
  std::optional<Date> lastFetched;  // when a fetch was last merged

  // A new feed with a fresh random id, added now, never fetched. Throws Crypto::CryptoError
  // (randomSourceFailed) only when the random source fails.
  static Feed make(std::string url, std::string title);

  bool operator==(const Feed&) const = default;
};

// One article of one feed. A plain value identified by `id`; equal when all eight fields are.
struct FeedItem {
  std::string id;  // 24 lower-case hexadecimal digits, from makeID
  Uuid feedID;
  std::string title;
  std::string link;  // may be empty
  std::optional<Date> published;
  std::string summary;
  bool isRead = false;
  bool readLater = false;  // kept beyond the per-feed limit of a merge

  // An article with both flags false.
  static FeedItem make(std::string id, Uuid feedID, std::string title, std::string link,
                       std::optional<Date> published, std::string summary);

  // The article id: the first 12 bytes, in lower-case hexadecimal, of the SHA-256 of the feed address, a
  // line feed and the key, the key being the guid when present and not empty, else the link when not empty,
  // else the title. Texts are used exactly as given. Never throws but Crypto::CryptoError(internal).
  static std::string makeID(std::string_view feedURL, const std::optional<std::string>& guid, std::string_view link,
                            std::string_view title);

  bool operator==(const FeedItem&) const = default;
};

// Everything the feed reader keeps: the followed feeds and their articles. A plain value; equal when the
// version and both lists are. Every item's `feedID` names a feed of `feeds`, ids are unique within a
// feed, and the items of one feed lie together.
struct FeedState {
  static constexpr std::int64_t currentVersion = 1;  // the format this program writes and reads
  static constexpr std::size_t maxItemsPerFeed = 200;

  std::int64_t version = currentVersion;
  std::vector<Feed> feeds;
  std::vector<FeedItem> items;

  // Folds a fetched feed into the feed `feedID` (nothing happens when no feed has that id): a non-empty
  // parsed title becomes the feed's title, `lastFetched` becomes `now`, articles that come again keep
  // their flags and take the new contents, articles no longer listed stay as they were; the feed's
  // articles are then sorted newest first (undated last, ties in place), cut to `maxItemsPerFeed` plus the
  // read-later ones beyond, and moved to the end of `items`. Of entries that share an id, the first (in
  // document order, then stored order) is kept.
  void merge(const ParsedFeed& parsed, const Uuid& feedID, Date now);

  // Removes the feed `feedID` and all its articles; the rest keep their order.
  void removeFeed(const Uuid& feedID);

  bool operator==(const FeedState&) const = default;
};

// Stored forms. Feed: "id", "url", "title", "addedAt" always, "lastFetched" when present. FeedItem: "id",
// "feedID", "title", "link", "summary", "isRead", "readLater" always, "published" when present.
// FeedState: "version", "feeds", "items". Dates with whole seconds. Reading requires every key but the
// optional ones (missing or null is absent) and throws JsonError otherwise; unknown keys are ignored.
void to_json(nlohmann::json& j, const Feed& feed);
void from_json(const nlohmann::json& j, Feed& feed);
void to_json(nlohmann::json& j, const FeedItem& item);
void from_json(const nlohmann::json& j, FeedItem& item);
void to_json(nlohmann::json& j, const FeedState& state);
void from_json(const nlohmann::json& j, FeedState& state);

}  // namespace sundrelane
