/*
 * Checks how sorted() orders a list of articles for each FeedSort value, and how those values are
 * read from text. Articles get one-letter ids, so a whole order can be written as a short string
 * and compared in one step. A Library supplies the feed titles through a callback, which sorted()
 * takes next to the list and the order. Ties matter as much as the order itself: articles that
 * compare equal must stay in their input order.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Feeds/FeedOrder.hpp"
#include "support/TestDates.hpp"

namespace feed_order_tests {

using namespace sundrelane;
using orvik::test::utcDate;

namespace {

struct Library {
  Uuid alpha = Uuid::random();
  Uuid beta = Uuid::random();
  Uuid alphaAgain = Uuid::random();  // another feed whose title differs from alpha's only in case
  // Must stay below the three ids: members are initialised in the order they are declared, and the
  // map copies the ids as its keys.
  std::map<Uuid, std::string> titles{{alpha, "Alpha"}, {beta, "beta"}, {alphaAgain, "ALPHA"}};

  std::function<std::string(const Uuid&)> feedTitle() const {
    // The lambda keeps a pointer to this Library, so the Library must outlive the returned
    // function. An id outside the map makes at() throw.
    return [this](const Uuid& id) { return titles.at(id); };
  }
};

FeedItem article(std::string id, const Uuid& feed, std::string title, std::optional<Date> published, bool isRead) {
  FeedItem item = FeedItem::make(std::move(id), feed, std::move(title), "", published, "");
  item.isRead = isRead;
  return item;
}

std::string idsOf(const std::vector<FeedItem>& items) {
  std::string ids;
  for (const FeedItem& item : items) ids += item.id;
  return ids;
}

}  // namespace

// Under newest, b (March 3) leads, a and e (both March 2) stay in input order, f (March 1)
// follows, and the undated c and d close the list: "baefcd".
TEST(FeedOrder, FiveOrdersWithTiesAndUndatedArticles) {
  const Library library;
  const Date d1 = utcDate(2025, 3, 1), d2 = utcDate(2025, 3, 2), d3 = utcDate(2025, 3, 3);
  const std::vector<FeedItem> items = {
      article("a", library.beta, "Zebra", d2, true),
      article("b", library.alpha, "zebra", d3, false),
      article("c", library.alphaAgain, "\u00C9mile", std::nullopt, false),
      article("d", library.beta, "apple", std::nullopt, true),
      article("e", library.alpha, "Apple", d2, false),
      article("f", library.alphaAgain, "10 things", d1, true),
  };
  const std::vector<std::pair<FeedSort, std::string>> cases = {
      {FeedSort::newest, "baefcd"},       // a and e share a date and keep their order; undated last
      {FeedSort::oldest, "faebcd"},       // undated last here too, in their order
      {FeedSort::unreadFirst, "becafd"},  // unread newest first, then read newest first
      {FeedSort::byFeed, "befcad"},       // "Alpha" and "ALPHA" mix as one feed, newest first
      {FeedSort::titleAZ, "fdeabc"},      // digits first, case ignored with ties in place, "É" after "Z"
  };
  for (const auto& [order, expected] : cases) {
    const std::vector<FeedItem> before = items;
    EXPECT_EQ(idsOf(sorted(items, order, library.feedTitle())), expected) << rawValue(order);
    EXPECT_EQ(items, before) << "the input stays as it was";
  }
}

TEST(FeedOrder, EdgeLists) {
  const Library library;
  const Date d1 = utcDate(2025, 3, 1);
  // Unread first has nothing to put in front here, so the dates alone decide: c is an hour later
  // than b, and the undated a comes last.
  const std::vector<FeedItem> allRead = {article("a", library.beta, "x", std::nullopt, true),
                                         article("b", library.beta, "y", d1, true),
                                         article("c", library.beta, "z", d1 + std::chrono::hours(1), true)};
  struct Case {
    const char* name;
    std::vector<FeedItem> items;
    FeedSort order;
    std::string expected;
  };
  // The pair of accented titles runs in both directions because a plain byte comparison would give
  // "ab" each time; only a true tie gives "ab" and then "ba". In the composed case the titles
  // become "éx" and "éa", so b leads, while raw bytes would put the bare "e" of a first.
  const std::vector<Case> cases = {
      {"empty", {}, FeedSort::newest, ""},
      {"one", {article("a", library.beta, "x", std::nullopt, false)}, FeedSort::byFeed, "a"},
      {"only read is newest", allRead, FeedSort::unreadFirst, "cba"},
      {"canonically equal titles keep their order",
       {article("a", library.beta, "e\u0301", std::nullopt, false), article("b", library.beta, "\u00E9", std::nullopt, false)},
       FeedSort::titleAZ, "ab"},
      {"the same, the other way round",
       {article("b", library.beta, "\u00E9", std::nullopt, false), article("a", library.beta, "e\u0301", std::nullopt, false)},
       FeedSort::titleAZ, "ba"},
      {"composed before comparing",
       {article("a", library.beta, "e\u0301x", std::nullopt, false), article("b", library.beta, "\u00E9a", std::nullopt, false)},
       FeedSort::titleAZ, "ba"},
      {"a prefix comes first",
       {article("a", library.beta, "News today", std::nullopt, false), article("b", library.beta, "news", std::nullopt, false)},
       FeedSort::titleAZ, "ba"},
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(sorted(c.items, c.order, library.feedTitle())), c.expected) << c.name;
}

TEST(FeedOrder, RawValuesAreCaseSensitive) {
  EXPECT_EQ(fromRawValue<FeedSort>("titleAZ"), FeedSort::titleAZ);
  EXPECT_EQ(fromRawValue<FeedSort>("TitleAZ"), std::nullopt);
  EXPECT_EQ(fromRawValue<FeedSort>("Newest"), std::nullopt);
}

}  // namespace feed_order_tests
