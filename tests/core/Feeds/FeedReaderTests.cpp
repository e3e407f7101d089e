/*
 * Checks the rules behind a feed reader's lists: which filter rows are on screen, where a step up
 * or down lands, when entering the article list should pick a row, and what the labels say. The
 * functions under test get their input as arguments and hand back a value, so no test leaves state
 * behind for another. The two stepping tests walk tables of named cases, and moveFilter is given
 * the rows that filters returns, so a change in row order shows up in both filter tests.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Feeds/FeedReader.hpp"

namespace feed_reader_tests {

using namespace sundrelane;
using namespace sundrelane::FeedReader;

namespace {

// Feed::make draws a new id on each call, so a filter has to be built from the stored feed; a
// second call with the same title would not match it.
Feed feed(const char* title) { return Feed::make(std::string("https://example.org/") + title, title); }

// Every article gets its own random feed id, so the tests here rest on the article id and the
// flags, not on the feed.
FeedItem article(const std::string& id) { return FeedItem::make(id, Uuid::random(), "Title " + id, "", std::nullopt, ""); }

}  // namespace

TEST(FeedReaderFilters, TheRowsOnScreenFollowTheFeedsSection) {
  const std::vector<Feed> feeds = {feed("a"), feed("b")};
  const std::vector<FeedFilter> fixed = {FeedFilter::all(), FeedFilter::unread(), FeedFilter::readLater()};
  // Either condition alone hides the feed rows: a folded section with two feeds, or an open
  // section with none, leaves just the fixed rows.
  EXPECT_EQ(filters(feeds, false), fixed);
  EXPECT_EQ(filters({}, true), fixed);
  std::vector<FeedFilter> open = fixed;
  open.push_back(FeedFilter::feed(feeds[0].id));
  open.push_back(FeedFilter::feed(feeds[1].id));
  EXPECT_EQ(filters(feeds, true), open);
}

TEST(FeedReaderFilters, StepsClampAtBothEndsAndComeBackFromAFoldedFeed) {
  const std::vector<Feed> feeds = {feed("a"), feed("b")};
  const FeedFilter a = FeedFilter::feed(feeds[0].id);
  const FeedFilter b = FeedFilter::feed(feeds[1].id);
  struct Case {
    const char* name;
    FeedFilter from;
    bool feedsOpen;
    std::int64_t delta;
    FeedFilter to;
  };
  // With the feeds open the rows are all, unread, readLater, a, b at indexes 0 to 4, so a step of
  // 50 from index 0 is held at 4. Folding removes a and b; a current filter that is no longer in
  // the list has no index, and the sign of the step then picks the first or the last row.
  const std::vector<Case> cases = {
      {"down from all", FeedFilter::all(), true, 1, FeedFilter::unread()},
      {"up from all stays", FeedFilter::all(), true, -1, FeedFilter::all()},
      {"down into the feeds", FeedFilter::readLater(), true, 1, a},
      {"down on the last feed stays", b, true, 1, b},
      {"up from a feed", a, true, -1, FeedFilter::readLater()},
      {"far down clamps", FeedFilter::all(), true, 50, b},
      {"folded: read later is last", FeedFilter::readLater(), false, 1, FeedFilter::readLater()},
      {"folded: down from a hidden feed gives the first row", b, false, 1, FeedFilter::all()},
      {"folded: up from a hidden feed gives the last row", b, false, -1, FeedFilter::readLater()},
      {"a feed no longer followed, down", FeedFilter::feed(Uuid::random()), true, 1, FeedFilter::all()},
  };
  for (const Case& c : cases) EXPECT_EQ(moveFilter(c.from, filters(feeds, c.feedsOpen), c.delta), c.to) << c.name;
}

TEST(FeedReaderArticles, StepsClampNeverWrapAndStartFromEitherEnd) {
  const std::vector<FeedItem> shown = {article("a1"), article("b2"), article("c3")};
  struct Case {
    const char* name;
    std::optional<std::string> selected;
    std::int64_t delta;
    std::optional<std::string> to;
  };
  // A missing selection and an id that is not in the list act alike: the step is not counted from
  // anywhere, it only chooses the end to start from.
  const std::vector<Case> cases = {
      {"down from none gives the first", std::nullopt, 1, "a1"},
      {"up from none gives the last", std::nullopt, -1, "c3"},
      {"down", "a1", 1, "b2"},
      {"up", "b2", -1, "a1"},
      {"down on the last stays", "c3", 1, "c3"},
      {"up on the first stays", "a1", -1, "a1"},
      {"a selection not listed, down", "zz", 1, "a1"},
      {"a selection not listed, up", "zz", -1, "c3"},
  };
  for (const Case& c : cases) EXPECT_EQ(moveArticle(c.selected, shown, c.delta), c.to) << c.name;
  // An empty list has no row to clamp to, so even a given selection comes back as nullopt instead
  // of being kept.
  EXPECT_EQ(moveArticle(std::string("a1"), {}, 1), std::nullopt);
  EXPECT_EQ(moveArticle(std::nullopt, {}, -1), std::nullopt);
}

TEST(FeedReaderArticles, EnteringTheListSelectsOnlyWhenTheSelectionIsNotShown) {
  const std::vector<FeedItem> shown = {article("a1"), article("b2")};
  EXPECT_TRUE(selectsOnEntering(std::nullopt, shown));
  EXPECT_TRUE(selectsOnEntering(std::string("gone"), shown));
  EXPECT_FALSE(selectsOnEntering(std::string("b2"), shown));
  // The answer depends on the selection not being shown, so it is true for an empty list too,
  // although there is nothing to select.
  EXPECT_TRUE(selectsOnEntering(std::nullopt, {}));
}

TEST(FeedReaderAdd, OnlySpacesAndTabsCountAsNothingTyped) {
  const struct {
    const char* typed;
    // A line feed counts as typed, so a general whitespace trim inside canAdd would break the "\n"
    // case.
    bool can;
  } cases[] = {{"", false},    {"   ", false}, {"\t \t", false}, {"\n", true},
               {" x ", true},  {"https://example.org/feed", true}};
  for (const auto& c : cases) EXPECT_EQ(canAdd(c.typed), c.can) << '"' << c.typed << '"';
}

TEST(FeedReaderCounts, ReadLaterCountsReadAndUnread) {
  // Item a is unread and b is read, both marked for later, so a count of 2 shows that isRead plays
  // no part.
  std::vector<FeedItem> items = {article("a"), article("b"), article("c")};
  items[0].readLater = true;
  items[1].readLater = true;
  items[1].isRead = true;
  EXPECT_EQ(readLaterCount(items), 2);
  EXPECT_EQ(readLaterCount({}), 0);
}

TEST(FeedReaderWords, TitlesAndLinesAsShown) {
  const Uuid id = Uuid::random();
  // The second argument matters only for a feed filter; there it is returned as it is, with markup
  // kept and an empty title left empty.
  EXPECT_EQ(headerTitle(FeedFilter::all(), "x"), "All articles");
  EXPECT_EQ(headerTitle(FeedFilter::unread(), "x"), "Unread");
  EXPECT_EQ(headerTitle(FeedFilter::readLater(), "x"), "Read later");
  EXPECT_EQ(headerTitle(FeedFilter::feed(id), "Daily <b>news</b>"), "Daily <b>news</b>");
  EXPECT_EQ(headerTitle(FeedFilter::feed(id), ""), "");
  EXPECT_EQ(stopFollowing("Daily"), "Stop following \u201CDaily\u201D");
  EXPECT_EQ(sortHelp("Newest first"), "Sort articles: Newest first");

  // The separator goes with the date: no date drops it, while an empty feed name keeps it along
  // with its leading space.
  const struct {
    const char* feed;
    const char* date;
    const char* line;
  } metas[] = {{"Daily", "December 16, 2026", "Daily \u00B7 December 16, 2026"},
               {"Daily", "", "Daily"},
               {"", "December 16, 2026", " \u00B7 December 16, 2026"}};
  for (const auto& m : metas) EXPECT_EQ(readerMeta(m.feed, m.date), m.line);

  EXPECT_EQ(readerText("A <b>bold</b> claim"), "A <b>bold</b> claim");
  EXPECT_EQ(readerText(""), "This feed gave only a title. Use \u201COpen in browser\u201D to read the whole article.");
}

}  // namespace feed_reader_tests
