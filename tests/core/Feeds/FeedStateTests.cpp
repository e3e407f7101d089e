/*
 * Checks how a stored feed state takes in freshly parsed feeds, and how it is written to and read
 * from JSON. A merge finds its feed by id, updates the title and fetch time, joins the parsed
 * entries with the stored articles and puts that feed's articles at the end of the shared items
 * vector. Item ids built from the feed URL and the entry's own data are what let read and
 * read-later flags survive a merge. The fixture gives each test one feed without articles; inside
 * a test the merges build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Feeds/FeedState.hpp"
#include "Platform/Json.hpp"
#include "support/TestDates.hpp"

namespace feed_state_tests {

using namespace sundrelane;
using nlohmann::json;
using orvik::test::at;
using orvik::test::k2026_03_01_093000;

namespace {

// The feed URL goes into each item id, so the expected ids in the makeID test hold only for
// exactly this text.
constexpr const char* kURL = "https://example.com/feed.xml";

// Minutes count from the base time, so entry("b", 2) is dated 120 seconds after it, and nullopt
// gives an undated entry. An empty title falls back to the guid, which lets tests name articles by
// guid.
ParsedItem entry(std::string guid, std::optional<std::int64_t> minute, std::string title = "") {
  return ParsedItem{guid.empty() ? std::nullopt : std::optional(guid), title.empty() ? guid : title,
                    "https://example.com/" + guid,
                    minute ? std::optional(at(k2026_03_01_093000 + *minute * 60)) : std::nullopt, "summary " + guid};
}

// The ids of the items of `feed`, mapped back to their titles for readable failures.
std::vector<std::string> titlesOf(const FeedState& state, const Uuid& feed) {
  std::vector<std::string> titles;
  // The order in the state is kept, so comparing these titles also checks how merge sorted the
  // articles.
  for (const FeedItem& item : state.items)
    if (item.feedID == feed) titles.push_back(item.title);
  return titles;
}

class FeedStateTest : public ::testing::Test {
 protected:
  FeedState state;
  Feed feed = Feed::make(kURL, "My name for it");

  // The state holds its own copy of the feed. Merges change state.feeds[0], while the fixture's
  // feed keeps its first title and serves mainly for its id.
  void SetUp() override { state.feeds.push_back(feed); }
};

}  // namespace

TEST(FeedItem, MakeIDPrefersGuidThenLinkThenTitle) {
  EXPECT_EQ(FeedItem::makeID(kURL, "guid-1", "https://example.com/a", "T"), "d7df71d26a42cb815d5199fe");
  // An empty guid counts as a missing one, so this line and the next fall back to the link and
  // expect the same id.
  EXPECT_EQ(FeedItem::makeID(kURL, std::nullopt, "https://example.com/a", "T"), "99582225d4e3f967abca3c7e");
  EXPECT_EQ(FeedItem::makeID(kURL, "", "https://example.com/a", "T"), "99582225d4e3f967abca3c7e") << "empty guid";
  EXPECT_EQ(FeedItem::makeID(kURL, "", "", ""), "cad14a912139681a5af3ca33");
  // With no guid and no link, the title is all that tells two entries of one feed apart. The next
  // line shows that the same guid in two feeds still gives two ids.
  EXPECT_NE(FeedItem::makeID(kURL, "", "", "a"), FeedItem::makeID(kURL, "", "", "b"));
  EXPECT_NE(FeedItem::makeID(kURL, "g", "", ""), FeedItem::makeID("https://other.example/feed", "g", "", ""));
}

TEST(FeedState, StartsEmptyAtTheCurrentVersion) {
  const FeedState fresh;
  EXPECT_EQ(fresh.version, 1);
  EXPECT_TRUE(fresh.feeds.empty() && fresh.items.empty());
  const Feed made = Feed::make(kURL, "T");
  EXPECT_EQ(made.lastFetched, std::nullopt);
  // Two feeds made from the same URL differ in id, so the id and not the URL identifies a feed.
  EXPECT_NE(Feed::make(kURL, "T").id, made.id);
  const FeedItem item = FeedItem::make("id", made.id, "t", "l", std::nullopt, "s");
  EXPECT_FALSE(item.isRead || item.readLater);
}

TEST_F(FeedStateTest, MergeForAnUnknownFeedChangesNothing) {
  const FeedState before = state;
  state.merge(ParsedFeed{"Title", {entry("a", 1)}}, Uuid::random(), at(k2026_03_01_093000));
  EXPECT_EQ(state, before);
}

TEST_F(FeedStateTest, MergeKeepsFlagsTakesNewContentsAndKeepsMissingArticles) {
  state.merge(ParsedFeed{"", {entry("a", 1), entry("b", 2)}}, feed.id, at(k2026_03_01_093000));
  EXPECT_EQ(state.feeds[0].title, "My name for it") << "an empty parsed title keeps the name";
  EXPECT_EQ(state.feeds[0].lastFetched, at(k2026_03_01_093000));
  EXPECT_EQ(titlesOf(state, feed.id), (std::vector<std::string>{"b", "a"}));
  // These indexes rely on the order just checked: newest first, so b from minute 2 stands before a
  // from minute 1.
  state.items[0].isRead = true;     // b
  state.items[1].readLater = true;  // a

  // The guid is unchanged, so the id is too, and merge recognises the article despite its new
  // title and date. Minute 3 is the 180 seconds expected below.
  ParsedItem changedB = entry("b", 3, "b again");
  state.merge(ParsedFeed{"Feed's own", {changedB, entry("c", std::nullopt)}}, feed.id, at(k2026_03_01_093000 + 60));
  EXPECT_EQ(state.feeds[0].title, "Feed's own");
  EXPECT_EQ(titlesOf(state, feed.id), (std::vector<std::string>{"b again", "a", "c"}));
  EXPECT_TRUE(state.items[0].isRead);
  EXPECT_EQ(state.items[0].published, at(k2026_03_01_093000 + 180));
  EXPECT_TRUE(state.items[1].readLater) << "a missing article stays with its flags";
  EXPECT_EQ(state.items[2].published, std::nullopt) << "now never stands in for a date";
}

TEST_F(FeedStateTest, MergeCutsToTheLimitButKeepsReadLaterArticles) {
  ParsedFeed many{"T", {}};
  // Dates fall as i grows, from minute 1000 for n0 to minute 751 for n249, so with the undated
  // entry 251 articles compete for 200 places.
  for (int i = 0; i < 250; ++i) many.items.push_back(entry("n" + std::to_string(i), 1000 - i));
  many.items.push_back(entry("undated", std::nullopt));
  state.merge(many, feed.id, at(k2026_03_01_093000));
  EXPECT_EQ(titlesOf(state, feed.id).size(), 200u) << "undated articles fall out first";

  // Mark three beyond the cut as read-later in a stored state, then merge again with nothing new.
  FeedState full;
  full.feeds.push_back(feed);
  for (int i = 0; i < 250; ++i) {
    // Each article is one second older than the one before, so its number is also its rank by date
    // and n199 is the last inside the limit.
    FeedItem item = FeedItem::make(std::to_string(i), feed.id, "n" + std::to_string(i), "", at(k2026_03_01_093000 - i), "");
    item.readLater = i == 210 || i == 230 || i == 249;
    full.items.push_back(item);
  }
  full.merge(ParsedFeed{"T", {}}, feed.id, at(k2026_03_01_093000));
  const auto titles = titlesOf(full, feed.id);
  // The 200 newest stay, and the three marked ones beyond them are kept on top of the limit, 200 +
  // 3 = 203, still in date order.
  ASSERT_EQ(titles.size(), 203u);
  EXPECT_EQ(titles[199], "n199");
  EXPECT_EQ((std::vector<std::string>(titles.end() - 3, titles.end())), (std::vector<std::string>{"n210", "n230", "n249"}));
}

TEST_F(FeedStateTest, MergeKeepsIdsUniqueWithinAFeed) {
  // Both entries have the same guid and therefore the same id. The first in the feed wins, even
  // though the second has the later date.
  state.merge(ParsedFeed{"T", {entry("dup", 1, "first"), entry("dup", 2, "second")}}, feed.id, at(k2026_03_01_093000));
  EXPECT_EQ(titlesOf(state, feed.id), (std::vector<std::string>{"first"}));

  // A stored state that already holds a repeated id comes out with one.
  state.items.push_back(state.items[0]);
  state.items.back().title = "stored twice";
  // A merge without entries still goes over the stored articles, which is how the repeated id is
  // removed; the earlier copy stays.
  state.merge(ParsedFeed{"T", {}}, feed.id, at(k2026_03_01_093000));
  EXPECT_EQ(titlesOf(state, feed.id), (std::vector<std::string>{"first"}));
}

TEST_F(FeedStateTest, MergedFeedMovesToTheEndAndRemoveFeedTakesItsArticles) {
  const Feed other = Feed::make("https://other.example/rss", "Other");
  state.feeds.push_back(other);
  state.merge(ParsedFeed{"A", {entry("a1", 1)}}, feed.id, at(k2026_03_01_093000));
  state.merge(ParsedFeed{"B", {entry("b1", 1)}}, other.id, at(k2026_03_01_093000));
  ASSERT_EQ(state.items.size(), 2u);
  EXPECT_EQ(state.items[0].feedID, feed.id);
  // Both articles have the same date, so the swap comes from the merge itself: the feed merged
  // last goes behind the others, and there is no sorting by date across feeds.
  state.merge(ParsedFeed{"A", {entry("a1", 1)}}, feed.id, at(k2026_03_01_093000));
  EXPECT_EQ(state.items[0].feedID, other.id);

  const FeedState before = state;
  state.removeFeed(Uuid::random());
  EXPECT_EQ(state, before);
  state.removeFeed(feed.id);
  // Merging moves articles, not feeds, so the other feed is still at index 1.
  EXPECT_EQ(state.feeds, (std::vector<Feed>{before.feeds[1]}));
  EXPECT_EQ(titlesOf(state, other.id), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(state.items.size(), 1u);
}

TEST_F(FeedStateTest, JsonRoundTripWithWholeSecondsAndStrictKeys) {
  // The fractions 400 and 999 are there to be lost: times are written in whole seconds, and even
  // 999 does not carry into the next second.
  state.merge(ParsedFeed{"T", {entry("a", 1), entry("b", std::nullopt)}}, feed.id, at(k2026_03_01_093000, 400));
  state.feeds[0].addedAt = at(k2026_03_01_093000, 999);
  const json written = state;
  EXPECT_EQ(written.at("version"), 1);
  // The undated entry sorts last, so it is item 1. A missing date is written by leaving the key
  // out, not as null.
  EXPECT_FALSE(written.at("items")[1].contains("published"));
  EXPECT_FALSE(json(Feed::make(kURL, "x")).contains("lastFetched"));

  FeedState expected = state;
  expected.feeds[0].addedAt = at(k2026_03_01_093000);
  expected.feeds[0].lastFetched = at(k2026_03_01_093000);
  EXPECT_EQ(Json::decode<FeedState>(written), expected);

  // Each round starts from a fresh copy, so exactly one key is missing and a throw can be put down
  // to that key.
  for (const char* key : {"version", "feeds", "items"}) {
    json spoilt = written;
    spoilt.erase(key);
    EXPECT_THROW(Json::decode<FeedState>(spoilt), JsonError) << key;
  }
  // Flags and texts have no default on reading: a missing isRead is an error and is not taken as
  // false.
  for (const char* key : {"summary", "isRead", "readLater", "link", "feedID"}) {
    json spoilt = written;
    spoilt["items"][0].erase(key);
    EXPECT_THROW(Json::decode<FeedState>(spoilt), JsonError) << key;
  }
  json nulls = written;
  // For an optional date an explicit null reads the same as a missing key, and unknown keys are
  // skipped.
  nulls["items"][1]["published"] = nullptr;
  nulls["feeds"][0]["extra"] = "ignored";
  EXPECT_EQ(Json::decode<FeedState>(nulls), expected);
}

}  // namespace feed_state_tests
