/*
 * Creates feeds and articles, folds a parsed feed into the stored state and converts that state to
 * and from JSON. A merge turns each parsed entry into an article whose id is a hash, uses that id
 * to find the flags of an article already held, and gathers the result in a side list before it
 * touches `items`. The id therefore ties one fetch to the next: a different recipe would no longer
 * match stored articles. The state's JSON converters rely on those of Feed and FeedItem for the
 * list elements.
 */
#include "Feeds/FeedState.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Platform/Crypto.hpp"
#include "Platform/Json.hpp"

namespace sundrelane {

// The values follow the order in which Feed declares its fields, so a reordering there must be
// repeated here and in from_json.
Feed Feed::make(std::string url, std::string title) {
  return Feed{Uuid::random(), std::move(url), std::move(title), currentDate(), std::nullopt};
}

FeedItem FeedItem::make(std::string id, Uuid feedID, std::string title, std::string link,
                        std::optional<Date> published, std::string summary) {
  return FeedItem{std::move(id), feedID, std::move(title), std::move(link), published, std::move(summary), false, false};
}

std::string FeedItem::makeID(std::string_view feedURL, const std::optional<std::string>& guid, std::string_view link,
                             std::string_view title) {
  // An empty guid counts as absent: with guid "" and link "a" the key is "a". Entries with neither
  // guid nor link share an id when their titles are equal.
  const std::string_view key = guid && !guid->empty() ? std::string_view(*guid) : !link.empty() ? link : title;
  std::string text(feedURL);
  // The line feed keeps address and key apart; without it "ab" with "c" and "a" with "bc" would
  // hash alike.
  text += '\n';
  text += key;
  return Crypto::sha256Hex(text).substr(0, 24);
}

void FeedState::merge(const ParsedFeed& parsed, const Uuid& feedID, Date now) {
  const auto feed = std::find_if(feeds.begin(), feeds.end(), [&](const Feed& f) { return f.id == feedID; });
  if (feed == feeds.end()) return;
  if (!parsed.title.empty()) feed->title = parsed.title;
  feed->lastFetched = now;

  // Holds views of ids and pointers into `items`, so `items` must stay unchanged until the last
  // lookup below.
  std::unordered_map<std::string_view, const FeedItem*> earlier;
  for (const FeedItem& item : items)
    if (item.feedID == feedID) earlier.try_emplace(item.id, &item);

  std::vector<FeedItem> joined;
  // Owns its copies of the ids, since each article is moved into `joined` after its id is
  // recorded.
  std::unordered_set<std::string> taken;
  for (const ParsedItem& entry : parsed.items) {
    FeedItem fresh = FeedItem::make(FeedItem::makeID(feed->url, entry.guid, entry.link, entry.title), feedID,
                                    entry.title, entry.link, entry.published, entry.summary);
    if (!taken.insert(fresh.id).second) continue;
    if (const auto found = earlier.find(fresh.id); found != earlier.end()) {
      fresh.isRead = found->second->isRead;
      fresh.readLater = found->second->readLater;
    }
    joined.push_back(std::move(fresh));
  }
  // Stored articles the document did not list join after the listed ones; those already taken are
  // skipped, so their old contents are dropped.
  for (const FeedItem& item : items)
    if (item.feedID == feedID && taken.insert(item.id).second) joined.push_back(item);

  // Two undated articles compare as equal in both directions, so the stable sort leaves them in
  // the order they were joined.
  std::stable_sort(joined.begin(), joined.end(), [](const FeedItem& a, const FeedItem& b) {
    return a.published && (!b.published || *a.published > *b.published);
  });

  // Must come before the loop below, which appends articles with this same `feedID`.
  std::erase_if(items, [&](const FeedItem& item) { return item.feedID == feedID; });
  // The limit goes by sorted position: of 203 articles with only position 201 marked read later,
  // positions 0 to 199 and 201 are kept. Undated articles sort last and so are the first to be
  // cut.
  for (std::size_t position = 0; position < joined.size(); ++position)
    if (position < maxItemsPerFeed || joined[position].readLater) items.push_back(std::move(joined[position]));
}

// Both lists are cleared together so that no article is left naming a feed that is gone.
void FeedState::removeFeed(const Uuid& feedID) {
  std::erase_if(feeds, [&](const Feed& feed) { return feed.id == feedID; });
  std::erase_if(items, [&](const FeedItem& item) { return item.feedID == feedID; });
}

void to_json(nlohmann::json& j, const Feed& feed) {
  j = nlohmann::json{{"id", feed.id}, {"url", feed.url}, {"title", feed.title}, {"addedAt", feed.addedAt}};
  Json::putOptional(j, "lastFetched", feed.lastFetched);
}

void from_json(const nlohmann::json& j, Feed& feed) {
  // The whole value is built before the assignment, so a throw from a missing key leaves `feed` as
  // it was.
  feed = Feed{Json::require<Uuid>(j, "id"), Json::require<std::string>(j, "url"), Json::require<std::string>(j, "title"),
              Json::require<Date>(j, "addedAt"), Json::optional<Date>(j, "lastFetched")};
}

void to_json(nlohmann::json& j, const FeedItem& item) {
  j = nlohmann::json{{"id", item.id},           {"feedID", item.feedID}, {"title", item.title},
                     {"link", item.link},       {"summary", item.summary}, {"isRead", item.isRead},
                     {"readLater", item.readLater}};
  Json::putOptional(j, "published", item.published);
}

void from_json(const nlohmann::json& j, FeedItem& item) {
  // The order is that of FeedItem's fields, with `published` before `summary`, not the order in
  // which to_json lists the keys.
  item = FeedItem{Json::require<std::string>(j, "id"),     Json::require<Uuid>(j, "feedID"),
                  Json::require<std::string>(j, "title"),  Json::require<std::string>(j, "link"),
                  Json::optional<Date>(j, "published"),    Json::require<std::string>(j, "summary"),
                  Json::require<bool>(j, "isRead"),        Json::require<bool>(j, "readLater")};
}

void to_json(nlohmann::json& j, const FeedState& state) {
  j = nlohmann::json{{"version", state.version}, {"feeds", state.feeds}, {"items", state.items}};
}

void from_json(const nlohmann::json& j, FeedState& state) {
  state = FeedState{Json::require<std::int64_t>(j, "version"), Json::require<std::vector<Feed>>(j, "feeds"),
                    Json::require<std::vector<FeedItem>>(j, "items")};
}

}  // namespace sundrelane
