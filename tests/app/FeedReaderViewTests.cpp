// What the feed reader page shows and does on a feeds state of its own: the feed column's rows and counts,
// the article list by rows, the keyboard steps, adding a feed, and each article operation.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeFeedsHost.hpp"
#include "Feeds/FeedReaderView.hpp"
#include "Feeds/FeedsState.hpp"
#include "Platform/NetworkGate.hpp"
#include "support/TempDir.hpp"
#include "support/TestHttpServer.hpp"

namespace feed_reader_view_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::FakeFeedsHost;
using orvik::test::Response;
using orvik::test::TempDir;
using orvik::test::TestHttpServer;

namespace {

// Noon-free test dates in one month: day(3) is 2026-12-03T10:00:00Z. The parsed value is used
// unchecked, so d must be a real day of December.
Date day(int d) { return *parseISO8601("2026-12-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "T10:00:00Z"); }

// Two feeds and four articles in a state of their own, shown by a view and served by a fake host.
// The tests name articles by their ids, which are also the keys of the list's rows.
class FeedReaderViewTest : public ::testing::Test {
 protected:
  // Some tests call this again inside a loop to get the starting articles and read marks back, so
  // it has to replace the whole state and not add to it.
  void SetUp() override {
    feeds.setHost(&host);
    feeds.setPreferences(&preferences);
    news = Feed::make("https://news.example/feed", "Harbour News");
    blog = Feed::make("https://blog.example/feed", "Garden Blog");
    FeedState state;
    state.feeds = {news, blog};
    // Newest first: n3 (unread), n2 (read, kept for later), n1 (unread); then the blog's b1 (unread, undated).
    state.items = {item("n3", news, day(3)), item("n2", news, day(2)), item("n1", news, day(1)),
                   item("b1", blog, std::nullopt)};
    state.items[1].isRead = true;
    state.items[1].readLater = true;
    feeds.setFeedState(state);
    view.setModel(&feeds);
  }
  // The gate is shared by the whole process, so it is put back to the same settings after each
  // test.
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }

  // Each link carries a utm_source parameter, so the tests that open or copy a link can tell
  // whether it was removed.
  static FeedItem item(const std::string& id, const Feed& feed, std::optional<Date> published) {
    return FeedItem::make(id, feed.id, "Article " + id, "https://example.org/" + id + "?utm_source=x", published,
                          "Summary of " + id);
  }
  std::vector<std::string> listed() {
    std::vector<std::string> keys;
    for (const ArticleRow& row : view.articles()->rows()) keys.push_back(row.key);
    return keys;
  }
  // The id must be of an article in the state, as the lookup's result is used unchecked.
  bool isRead(const std::string& id) const { return feeds.feedItem(id)->isRead; }
  // The filter key of a feed is its id as text, which chooseFilter takes beside fixed words such
  // as "all" and "unread".
  QString key(const Feed& feed) const { return QString::fromStdString(feed.id.string()); }

  // The order of these members matters: the settings need the directory and the preferences need
  // the settings. Members are destroyed in reverse, so the view goes before the feeds it points
  // to, and the feeds before their host and preferences.
  TempDir dir;
  std::shared_ptr<SettingsStore> settings = std::make_shared<SettingsStore>(dir.path() / "settings.json");
  Preferences preferences{settings, {}};
  FakeFeedsHost host;
  FeedsState feeds{nullptr};
  FeedReaderView view;
  Feed news, blog;
};

}  // namespace

TEST_F(FeedReaderViewTest, TheColumnsFollowTheStateByRows) {
  // The testers watch both models through the whole test and abort it as soon as a change breaks
  // the rules of Qt's item models.
  QAbstractItemModelTester feedTester(view.feeds(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester articleTester(view.articles(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Counts unread articles only: n3, n1 and b1, but not n2.
  EXPECT_EQ(view.allCount(), 3);
  EXPECT_EQ(view.readLaterCount(), 1);
  EXPECT_EQ(view.feedCount(), 2);
  EXPECT_EQ(view.headerTitle(), "All articles");
  // Newest first by default, with the undated b1 after the dated ones.
  EXPECT_EQ(listed(), (std::vector<std::string>{"n3", "n2", "n1", "b1"}));
  const QModelIndex first = view.feeds()->index(0);
  EXPECT_EQ(first.data(FeedRows::StopLabelRole).toString(), QString::fromUtf8("Stop following \u201CHarbour News\u201D"));
  EXPECT_EQ(first.data(FeedRows::UnreadRole).toInt(), 2);

  // A mark changes its article's row alone, and the counts.
  QSignalSpy removed(view.articles(), &QAbstractItemModel::rowsRemoved);
  // One dataChanged and no removed rows show that the list was updated in place and not rebuilt,
  // which would lose the view's position.
  QSignalSpy changed(view.articles(), &QAbstractItemModel::dataChanged);
  feeds.setRead("n3", true);
  EXPECT_TRUE(removed.isEmpty());
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
  EXPECT_EQ(view.allCount(), 2);
  EXPECT_EQ(view.feeds()->index(0).data(FeedRows::UnreadRole).toInt(), 1);

  // A feed's list, its title, and the lines over an empty list.
  view.chooseFilter(key(blog));
  EXPECT_EQ(view.headerTitle(), "Garden Blog");
  EXPECT_TRUE(view.feeds()->index(1).data(FeedRows::ChosenRole).toBool());
  EXPECT_EQ(view.chosenFeedRow(), 1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"b1"}));
  feeds.setRead("b1", true);
  feeds.setRead("n1", true);
  // All four are read by now: n2 from the start, and n3, b1 and n1 by the marks above. With feeds
  // still followed, the line differs from the one shown when there are none.
  view.chooseFilter("unread");
  EXPECT_EQ(view.emptyLine(), "nothingHere");
  feeds.setFeedState({});
  EXPECT_EQ(view.emptyLine(), "addFeedToStart");
  EXPECT_EQ(view.feeds()->rowCount(), 0);
}

TEST_F(FeedReaderViewTest, KeyboardStepsSelectMarkReadAndFollowTheFoldedSection) {
  struct Step {
    const char* name;
    std::optional<std::string> selected;
    int delta;
    std::string to;
  };
  // The list runs n3, n2, n1, b1. With nothing selected, a step down enters at the top and a step
  // up at the bottom; a step past the end stays put.
  const std::vector<Step> steps = {
      {"down from none", std::nullopt, 1, "n3"},
      {"up from none", std::nullopt, -1, "b1"},
      {"down", "n2", 1, "n1"},
      {"down at the end stays", "b1", 1, "b1"},
  };
  for (const Step& step : steps) {
    // Steps mark articles as read, so each case starts again from the fixture's state.
    SetUp();
    feeds.setSelectedFeedItemID(step.selected);
    view.moveArticle(step.delta);
    EXPECT_EQ(feeds.selectedFeedItemID(), step.to) << step.name;
    EXPECT_TRUE(isRead(step.to)) << step.name;
  }

  // The filter steps through the rows on screen; folding the feeds section hides the feeds' rows.
  feeds.setFeedFilter(FeedFilter::feed(blog.id));
  // The blog is the last row, so a step down has nowhere to go.
  view.moveFilter(1);
  EXPECT_EQ(feeds.feedFilter(), FeedFilter::feed(blog.id));
  // The blog stays chosen although its row is now hidden, so the step up lands on the last row
  // still on screen, read later, and the step down after it stays there.
  view.setFeedsOpen(false);
  view.moveFilter(-1);
  EXPECT_EQ(feeds.feedFilter(), FeedFilter::readLater());
  view.moveFilter(1);
  EXPECT_EQ(feeds.feedFilter(), FeedFilter::readLater());
  // Folding is kept in the preferences and not just in the view.
  EXPECT_FALSE(preferences.rssFeedsOpen());
}

TEST_F(FeedReaderViewTest, EnteringTheArticlesSelectsOnlyWhenTheSelectionIsNotListed) {
  struct Case {
    const char* name;
    const char* filter;  // the list's key, "blog" for the blog's
    std::optional<std::string> selected;
    std::optional<std::string> after;
    bool marked;  // the article after it was marked read then
  };
  const std::vector<Case> cases = {
      {"none selected", "all", std::nullopt, "n3", true},
      {"selected in another feed", "blog", "n2", "b1", true},
      {"selected and listed stays, unread", "all", "n1", "n1", false},
      {"an empty list selects nothing", "unread", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // Reads the three unread articles first, so that the unread list is empty when it is chosen.
    if (std::string(c.filter) == "unread")
      for (const char* id : {"n3", "n1", "b1"}) feeds.setRead(id, true);
    // The blog's key is known only after SetUp has made the feed, so the table holds a placeholder
    // word for it.
    view.chooseFilter(std::string(c.filter) == "blog" ? key(blog) : QString::fromUtf8(c.filter));
    // Set after the filter, so that enterArticles meets exactly the selection the case names, even
    // one the list doesn't show.
    feeds.setSelectedFeedItemID(c.selected);
    view.enterArticles();
    EXPECT_EQ(feeds.selectedFeedItemID(), c.after) << c.name;
    if (c.after) {
      EXPECT_EQ(isRead(*c.after), c.marked) << c.name;
    }
  }
}

TEST_F(FeedReaderViewTest, ArticleOperationsByKey) {
  host.library = {test::section("Home")};
  // SetUp attached the view while the Library had no sections; attaching it again makes it read
  // the one added above.
  view.setModel(nullptr);
  view.setModel(&feeds);
  ASSERT_EQ(view.sections()->count(), 1);

  // Marks from the menu leave the selection alone.
  view.toggleRead("n3");
  EXPECT_TRUE(isRead("n3"));
  EXPECT_EQ(feeds.selectedFeedItemID(), std::nullopt);
  view.toggleReadLater("n1");
  EXPECT_TRUE(feeds.feedItem("n1")->readLater);
  EXPECT_EQ(view.readLaterCount(), 2);

  // Saving where the Library puts it selects the article without marking it read.
  view.saveAuto("b1");
  EXPECT_EQ(feeds.selectedFeedItemID(), "b1");
  EXPECT_FALSE(isRead("b1"));
  // Saving to a section of the Library's choice finishes later, so the test waits for the import.
  // The scripted model has no answer set and would throw if asked, yet the article must still
  // arrive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.imports.size() == 1; }, 5000));
  EXPECT_EQ(host.imports[0].title, "Article b1");
  view.saveTo("n2", QString::fromStdString(host.library[0].id.string()));
  // With the section given, the import is there as soon as saveTo returns.
  ASSERT_EQ(host.imports.size(), 2u);
  EXPECT_EQ(host.imports[1].section, host.library[0].id);

  view.openInBrowser("n2");
  // The utm_source parameter was the only one, so the question mark goes with it.
  EXPECT_EQ(host.opened, (std::vector<std::string>{"https://example.org/n2"}));
  view.copyLink("n2");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://example.org/n2");

  // The reader pane shows the selection, and nothing once its article is gone.
  EXPECT_TRUE(view.hasArticle());
  // Still b1: saving n2 to a section, opening it and copying its link have not moved the
  // selection.
  EXPECT_EQ(view.articleText(), "Summary of b1");
  // An undated article has only its feed's name here.
  EXPECT_EQ(view.articleMeta(), "Garden Blog");
  feeds.removeFeed(blog.id);
  EXPECT_FALSE(view.hasArticle());

  // The order menu sets the feeds' order.
  view.setSortIndex(1);
  EXPECT_EQ(feeds.feedSort(), FeedSort::oldest);
  EXPECT_EQ(view.sortHelp(), "Sort articles: Oldest first");
  // The blog was removed above, so only the three news articles are left to reverse.
  EXPECT_EQ(listed(), (std::vector<std::string>{"n1", "n2", "n3"}));
}

TEST_F(FeedReaderViewTest, CopyTitleCleansTheLinksInIt) {
  FeedState state = feeds.feedState();
  // One tracking parameter and one ordinary one: only utm_source may go, while id=4 and the words
  // around the link stay.
  state.items[0].title = "See https://example.org/a?utm_source=feed&id=4 now";
  feeds.setFeedState(state);
  view.copyTitle("n3");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "See https://example.org/a?id=4 now");
}

TEST_F(FeedReaderViewTest, AddingKeepsTheTypedAddressUntilAFeedIsFollowed) {
  // Served over TLS, with a certificate the fake host's fetcher is set up to trust.
  TestHttpServer server{TestHttpServer::Transport::tls};
  server.route("GET", "/feed.xml",
               Response::text("<rss version=\"2.0\"><channel><title>Pier</title><item><guid>p</guid><title>P</title>"
                              "</item></channel></rss>",
                              "application/rss+xml"));
  QSignalSpy taken(&view, &FeedReaderView::addressTaken);
  // A blank address and a feed already followed are both turned down with a message and must leave
  // the typed text alone; only the new feed reports the address as taken.
  const struct {
    std::string typed;
    bool taken;
  } cases[] = {{"   ", false}, {"https://news.example/feed", false}, {server.baseURL() + "/feed.xml", true}};
  for (const auto& c : cases) {
    taken.clear();
    view.add(QString::fromStdString(c.typed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feeds.feedsBusy(); }, 20000)) << c.typed;
    // Lets events still queued when the busy flag cleared run before the signal is counted.
    QTest::qWait(0);
    EXPECT_EQ(taken.size(), c.taken ? 1 : 0) << c.typed;
    EXPECT_EQ(feeds.feedMessage().has_value(), !c.taken) << c.typed;
  }
  // The new feed becomes the chosen one, titled from its channel.
  EXPECT_EQ(view.headerTitle(), "Pier");
  EXPECT_FALSE(view.canAdd(QStringLiteral(" \t ")));
  EXPECT_TRUE(view.canAdd(QStringLiteral("x")));
}

}  // namespace feed_reader_view_tests
