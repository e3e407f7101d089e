// The feed reader's operations on its state alone, against feed sites on the loopback address: following,
// refreshing, unfollowing, marks and links. No app model, no window.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <atomic>
#include <mutex>

#include "Feeds/FeedFetchError.hpp"
#include "Feeds/FeedsState.hpp"
#include "FakeFeedsHost.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/NetworkGate.hpp"
#include "Sending/SendRules.hpp"
#include "Records/SecretBox.hpp"
#include "support/TempDir.hpp"
#include "support/TestHttpServer.hpp"

namespace feeds_state_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::Response;
using orvik::test::TempDir;
using orvik::test::TestHttpServer;
using orvik::test::FakeFeedsHost;
using orvik::test::ScriptedModel;
using orvik::test::section;

namespace {

constexpr const char* kAlready = "You already follow that feed.";

// An RSS document titled `title` with one article per guid, newest first.
std::string rss(const std::string& title, const std::vector<std::string>& guids) {
  std::string body = "<rss version=\"2.0\"><channel><title>" + title + "</title>";
  int day = 28;
  for (const std::string& guid : guids)
    body += "<item><guid>" + guid + "</guid><title>Article " + guid + "</title><pubDate>Mon, " +
            std::to_string(day--) + " Sep 2026 10:00:00 +0000</pubDate></item>";
  return body + "</channel></rss>";
}

Response feedResponse(const std::string& title, const std::vector<std::string>& guids) {
  return Response::text(rss(title, guids), "application/rss+xml");
}

class FeedsStateTest : public ::testing::Test {
 protected:
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }

  TestHttpServer server{TestHttpServer::Transport::tls};
  TempDir dir;
  std::shared_ptr<FeedStore> store = std::make_shared<FeedStore>(dir.path(), SecretBox(SecretBox::generateKey()));
  FakeFeedsHost host;
  std::unique_ptr<FeedsState> state = made();

  std::unique_ptr<FeedsState> made() {
    auto made = std::make_unique<FeedsState>(nullptr);
    made->setHost(&host);
    made->open(store);
    return made;
  }

  std::string at(const std::string& path) const { return server.baseURL() + path; }

  // Follows `path` on the server, which must answer with a feed.
  Uuid follow(const std::string& path) {
    QCoro::waitFor(state->addFeed(at(path)));
    EXPECT_EQ(state->feedMessage(), std::nullopt) << path;
    return state->feedState().feeds.back().id;
  }

  // The stored form of what the store holds once the last save handed to it is written (dates are kept to
  // the second, so it is compared in that form).
  nlohmann::json saved() {
    if (state->lastFeedsWrite()) {
      QFuture<std::optional<JobError>> written = *state->lastFeedsWrite();
      EXPECT_TRUE(QTest::qWaitFor([&] { return written.isFinished(); }, 10000));
    }
    return store->load();
  }
  static nlohmann::json stored(const FeedState& feeds) { return feeds; }

  bool waitUntilIdle() {
    return QTest::qWaitFor([&] { return !state->feedsBusy(); }, 30000);
  }

  const Feed& feedWithID(const Uuid& id) {
    for (const Feed& feed : state->feedState().feeds)
      if (feed.id == id) return feed;
    throw std::logic_error("no such feed");
  }
};

}  // namespace

TEST_F(FeedsStateTest, FollowingAFeed) {
  server.route("GET", "/titled.xml", feedResponse("Harbour News", {"a", "b"}));
  server.route("GET", "/untitled.xml", feedResponse("", {"c"}));
  server.route("GET", "/gone.xml", Response::text("missing", "text/plain", 404));
  server.route("GET", "/page.html", Response::text("<html><body>Hello</body></html>", "text/html"));
  const std::string notAFeed = FeedFetchError(FeedFetchError::Case::notAFeed).what();
  struct Row {
    std::string typed;
    std::optional<std::string> title;  // the new feed's, or nothing when it is refused
    std::optional<std::string> message;  // feedMessage after it, "before" when left alone
  };
  const std::vector<Row> rows = {
      {at("/titled.xml"), "Harbour News", std::nullopt},
      {"  " + at("/untitled.xml") + "\n", "127.0.0.1", std::nullopt},  // named after the host
      {at("/gone.xml"), std::nullopt, FeedFetchError::badStatus(404).what()},
      {at("/page.html"), std::nullopt, notAFeed},
      {"http://127.0.0.1:" + std::to_string(server.port()) + "/titled.xml", std::nullopt,
       FeedFetchError(FeedFetchError::Case::notHTTPS).what()},
      {"   ", std::nullopt, FeedFetchError(FeedFetchError::Case::invalidAddress).what()},
  };
  for (const Row& row : rows) {
    state = made();
    state->setFeedState({});
    QCoro::waitFor(state->addFeed(row.typed));
    EXPECT_FALSE(state->feedsBusy()) << row.typed;
    EXPECT_EQ(state->feedMessage(), row.message) << row.typed;
    if (!row.title) {
      EXPECT_TRUE(state->feedState().feeds.empty()) << row.typed;
      EXPECT_FALSE(state->lastFeedsWrite().has_value()) << "nothing is saved: " << row.typed;
      continue;
    }
    ASSERT_EQ(state->feedState().feeds.size(), 1u) << row.typed;
    const Feed& feed = state->feedState().feeds[0];
    EXPECT_EQ(feed.title, *row.title);
    EXPECT_NE(feed.lastFetched, std::nullopt);
    EXPECT_EQ(state->feedFilter(), FeedFilter::feed(feed.id)) << "the new feed shows at once";
    EXPECT_FALSE(state->articles(state->feedFilter()).empty());
    EXPECT_EQ(saved(), stored(state->feedState()));
  }
}

TEST_F(FeedsStateTest, AnAddressFollowedAlreadyIsRefusedWithoutADownload) {
  // The stored address differs from the typed ones in the host's letter case and a trailing slash.
  const std::string port = std::to_string(server.port());
  FeedState seeded;
  seeded.feeds.push_back(Feed::make("https://LocalHost:" + port + "/news/", "News"));
  struct Row {
    std::string typed;
    bool followed;
  };
  const std::vector<Row> rows = {
      {"https://localhost:" + port + "/news/", true},
      {"https://LOCALHOST:" + port + "/news", true},
      {"localhost:" + port + "/news", true},
      {"https://localhost:" + port + "/News/", false},  // a path's letter case is the site's to decide
      {"https://localhost:" + port + "/news/more", false},
      {"https://localhost:" + port + "/", false},
  };
  for (const Row& row : rows) {
    state->setFeedState(seeded);
    QCoro::waitFor(state->addFeed(row.typed));
    ASSERT_TRUE(state->feedMessage().has_value()) << row.typed;
    EXPECT_EQ(*state->feedMessage() == kAlready, row.followed) << row.typed << ": " << *state->feedMessage();
    EXPECT_EQ(state->feedState(), seeded) << row.typed;
  }
}

TEST_F(FeedsStateTest, ARefreshWalksEveryFeedAndReportsEachFailureOnItsLine) {
  server.route("GET", "/one.xml", feedResponse("One", {"1"}));
  server.route("GET", "/two.xml", feedResponse("Two", {"2"}));
  server.route("GET", "/three.xml", feedResponse("Three", {"3"}));
  const Uuid one = follow("/one.xml"), two = follow("/two.xml"), three = follow("/three.xml");
  server.route("GET", "/one.xml", feedResponse("One", {"1", "1b"}));
  server.route("GET", "/two.xml", Response::text("down", "text/plain", 503));
  server.route("GET", "/three.xml", feedResponse("Three", {"3", "3b"}));
  const FeedState before = state->feedState();

  QCoro::waitFor(state->refreshFeeds());
  EXPECT_FALSE(state->feedsBusy());
  EXPECT_EQ(state->feedMessage(), "Two: " + std::string(FeedFetchError::badStatus(503).what()));
  EXPECT_EQ(state->articles(FeedFilter::feed(one)).size(), 2u);
  EXPECT_EQ(state->articles(FeedFilter::feed(three)).size(), 2u);
  EXPECT_EQ(feedWithID(two), before.feeds[1]) << "a failed feed keeps its articles and its last fetch";
  EXPECT_EQ(state->articles(FeedFilter::feed(two)).size(), 1u);
  EXPECT_EQ(saved(), stored(state->feedState()));

  // One feed alone; an id no feed has downloads nothing and says nothing.
  const std::size_t asked = server.requests().size();
  QCoro::waitFor(state->refreshFeeds(one));
  EXPECT_EQ(server.requests().size(), asked + 1);
  EXPECT_EQ(state->feedMessage(), std::nullopt);
  QCoro::waitFor(state->refreshFeeds(Uuid::random()));
  EXPECT_EQ(server.requests().size(), asked + 1);
  EXPECT_EQ(state->feedMessage(), std::nullopt);
}

TEST_F(FeedsStateTest, ARefreshAskedWhileOneRunsRunsAfterIt) {
  server.route("GET", "/feed.xml", feedResponse("Slow", {"1"}));
  follow("/feed.xml");
  Response slow = feedResponse("Slow", {"1", "2"});
  slow.delay = 300ms;
  server.route("GET", "/feed.xml", slow);
  const std::size_t asked = server.requests().size();

  auto first = state->refreshFeeds();
  EXPECT_TRUE(state->feedsBusy());
  QCoro::waitFor(state->refreshFeeds());  // ends at once; its refresh waits its turn
  QCoro::waitFor(state->refreshFeeds());  // the same request waits once
  QCoro::waitFor(std::move(first));
  EXPECT_FALSE(state->feedsBusy());
  EXPECT_EQ(server.requests().size(), asked + 2);
}

TEST_F(FeedsStateTest, ClosingTheGateCutsARefreshAndEveryFeedSaysWhy) {
  server.route("GET", "/a.xml", feedResponse("Alpha", {"1"}));
  server.route("GET", "/b.xml", feedResponse("Beta", {"2"}));
  follow("/a.xml");
  follow("/b.xml");
  const FeedState before = state->feedState();
  server.route("GET", "/a.xml", Response::chunked({{"<rss><channel>"}, {"</channel></rss>", 60s}}, "application/rss+xml"));
  NetworkGate::shared().configure(true, VPNStatus::connected);

  const std::size_t asked = server.requests().size();
  auto refreshing = state->refreshFeeds();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > asked; }, 30000));
  NetworkGate::shared().configure(true, VPNStatus::notConnected);
  QCoro::waitFor(std::move(refreshing));

  const std::string blocked = FeedFetchError(FeedFetchError::Case::blockedByKillSwitch).what();
  EXPECT_EQ(state->feedMessage(), "Alpha: " + blocked + "\nBeta: " + blocked);
  EXPECT_EQ(state->feedState(), before);
  EXPECT_EQ(server.requests().size(), asked + 1) << "nothing more is sent once the gate is closed";
}

TEST_F(FeedsStateTest, UnfollowingDropsTheFeedAndItsShownList) {
  server.route("GET", "/a.xml", feedResponse("Alpha", {"1"}));
  server.route("GET", "/b.xml", feedResponse("Beta", {"2"}));
  const Uuid a = follow("/a.xml"), b = follow("/b.xml");
  ASSERT_EQ(state->feedFilter(), FeedFilter::feed(b));

  state->removeFeed(a);
  EXPECT_EQ(state->feedFilter(), FeedFilter::feed(b)) << "another feed's list stays";
  EXPECT_TRUE(state->articles(FeedFilter::feed(a)).empty());
  EXPECT_EQ(state->feedTitle(a), "");
  state->removeFeed(b);
  EXPECT_EQ(state->feedFilter(), FeedFilter::all());
  EXPECT_TRUE(state->articles(FeedFilter::all()).empty());
  EXPECT_EQ(saved(), stored(state->feedState()));
}

TEST_F(FeedsStateTest, MarksAreKeptThroughARefreshAndSaved) {
  server.route("GET", "/a.xml", feedResponse("Alpha", {"1", "2", "3"}));
  const Uuid a = follow("/a.xml");
  const auto& listed = state->articles(FeedFilter::all());
  ASSERT_EQ(listed.size(), 3u);
  const std::string first = listed[0].id, second = listed[1].id;

  state->setRead(first, true);
  state->toggleReadLater(second);
  EXPECT_EQ(state->unreadCount(), 2);
  EXPECT_EQ(state->unreadCount(a), 2);
  EXPECT_EQ(state->articles(FeedFilter::unread()).size(), 2u) << "the list follows the marks";
  ASSERT_EQ(state->articles(FeedFilter::readLater()).size(), 1u);
  EXPECT_EQ(state->articles(FeedFilter::readLater())[0].id, second);

  QCoro::waitFor(state->refreshFeeds());
  EXPECT_EQ(state->feedMessage(), std::nullopt);
  EXPECT_EQ(state->unreadCount(), 2);
  EXPECT_EQ(state->articles(FeedFilter::readLater()).size(), 1u);
  EXPECT_EQ(saved(), stored(state->feedState()));

  state->markAllRead(FeedFilter::unread());
  EXPECT_TRUE(state->articles(FeedFilter::unread()).empty());
  EXPECT_EQ(state->unreadCount(a), 0);
  EXPECT_EQ(saved(), stored(state->feedState()));
}

TEST_F(FeedsStateTest, OnlyAChangeIsSavedButMarkingAListAlwaysIs) {
  const Uuid feed = Uuid::random();
  FeedState seeded;
  seeded.feeds.push_back(Feed::make("https://example.org/feed", "Example"));
  seeded.feeds[0].id = feed;
  seeded.items = {FeedItem::make("a1", feed, "First", "", std::nullopt, "")};
  state->setFeedState(seeded);

  state->setRead("a1", false);
  state->setRead("nothing", true);
  state->toggleReadLater("nothing");
  EXPECT_FALSE(state->lastFeedsWrite().has_value());
  state->markAllRead(FeedFilter::readLater());  // an empty list
  EXPECT_TRUE(state->lastFeedsWrite().has_value());
  EXPECT_EQ(saved(), stored(seeded));

  // Without a store everything works in memory and nothing is said.
  state = made();
  state->setFeedStore(nullptr);
  state->setFeedState(seeded);
  state->setRead("a1", true);
  EXPECT_EQ(state->unreadCount(), 0);
  EXPECT_FALSE(state->lastFeedsWrite().has_value());
  EXPECT_EQ(state->feedMessage(), std::nullopt);
}

TEST_F(FeedsStateTest, LinksOpenOnlyOnTheWebAndLeaveWithoutTracking) {
  const std::string refused = "That article has no web address Orvik can open.";
  struct Row {
    std::string link;
    std::optional<std::string> opened;  // nothing: refused
    std::optional<std::string> copied;  // nothing: the clipboard stays as it was
  };
  const std::vector<Row> rows = {
      {"https://example.org/a?utm_source=x&id=2", "https://example.org/a?id=2", "https://example.org/a?id=2"},
      {"HTTP://example.org/a?fbclid=1", "HTTP://example.org/a", "HTTP://example.org/a"},
      {"http://example.org/plain", "http://example.org/plain", "http://example.org/plain"},
      {"ftp://example.org/file?utm_source=x", std::nullopt, "ftp://example.org/file?utm_source=x"},
      {"example.org/a?utm_source=x", std::nullopt, "example.org/a?utm_source=x"},
      {"javascript:alert(1)", std::nullopt, "javascript:alert(1)"},
      {"", std::nullopt, std::nullopt},
      {"http://exa mple.org/a b", std::nullopt, std::nullopt},
  };
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (const Row& row : rows) {
    host.opened.clear();
    state->setFeedMessage(std::nullopt);
    clipboard->setText("before");
    const FeedItem item = FeedItem::make("id", Uuid::random(), "Title", row.link, std::nullopt, "");
    state->openInDefaultBrowser(item);
    if (row.opened) {
      EXPECT_EQ(host.opened, std::vector<std::string>{*row.opened}) << row.link;
      EXPECT_EQ(state->feedMessage(), std::nullopt) << row.link;
    } else {
      EXPECT_TRUE(host.opened.empty()) << row.link;
      EXPECT_EQ(state->feedMessage(), refused) << row.link;
    }
    state->copyCleanLink(item);
    EXPECT_EQ(clipboard->text().toStdString(), row.copied.value_or("before")) << row.link;
  }
}

TEST_F(FeedsStateTest, AnArticleGoesToTheReadingFolderOfTheSectionTheModelPicks) {
  const std::string noModel =
      "To sort this automatically Orvik needs a model for the Library (Settings → Library). Open Save to a section "
      "instead.";
  const std::string failed = "Couldn’t sort it automatically (" +
                             std::string(HttpError(HttpError::Case::timedOut).what()) +
                             "). Save it to a section yourself instead.";
  const std::vector<Workspace> three = {section("Home"), section("Work", "business"), section("Cooking", "other")};
  struct Row {
    std::string name;
    std::vector<Workspace> sections;
    std::string answer;     // the model's; empty: it fails
    std::string modelName;  // empty: none chosen for Library work
    std::optional<std::size_t> importedInto;
    std::optional<std::string> message;  // feedMessage after it, "before" when left alone
  };
  const std::vector<Row> rows = {
      {"no section", {}, "", "sorter", std::nullopt, "Add a section to your Library first (the + next to Library)."},
      {"one section, no model", {three[0]}, "", "", 0, "before"},
      {"the model names the second", three, R"({"wikis":[{"id":")" + three[1].id.string() + R"("}]})", "sorter", 1,
       std::nullopt},
      {"the model names none there is", three, R"({"wikis":[{"id":"nothing"}]})", "sorter", 0, std::nullopt},
      {"the model fails", three, "", "sorter", std::nullopt, failed},
      {"no model for Library work", three, "{}", "", std::nullopt, noModel},
  };
  for (const Row& row : rows) {
    host.library = row.sections;
    host.model->answer = row.answer;
    host.model->calls = 0;
    host.modelName = row.modelName;
    host.imports.clear();
    state->setFeedMessage(std::string("before"));
    QCoro::waitFor(state->saveToLibraryAuto("Sourdough at home", "Feed the starter."));
    EXPECT_FALSE(state->feedsBusy()) << row.name;
    EXPECT_EQ(state->feedMessage(), row.message) << row.name;
    if (!row.importedInto) {
      EXPECT_TRUE(host.imports.empty()) << row.name;
      continue;
    }
    ASSERT_EQ(host.imports.size(), 1u) << row.name;
    EXPECT_EQ(host.imports[0].section, row.sections[*row.importedInto].id) << row.name;
    EXPECT_EQ(host.imports[0].folder, "reading");
    EXPECT_EQ(host.imports[0].title, "Sourdough at home");
    EXPECT_EQ(host.imports[0].text, "Feed the starter.");
    EXPECT_EQ(host.model->calls, row.sections.size() > 1 ? 1 : 0) << row.name;
  }
}

TEST_F(FeedsStateTest, TheModelSeesTheTextsBeginningAndTheReviewAllOfIt) {
  host.library = {section("Home"), section("Work", "business")};
  host.model->answer = R"({"wikis":[]})";
  const std::string text = std::string(4000, 'a') + std::string(6000, 'z');
  QCoro::waitFor(state->saveToLibraryAuto("Long read", text));
  ASSERT_EQ(host.imports.size(), 1u);
  EXPECT_EQ(host.imports[0].text, text);
  EXPECT_NE(host.model->asked.find("Long read\n\n" + std::string(4000, 'a')), std::string::npos);
  EXPECT_EQ(host.model->asked.find('z'), std::string::npos);
  EXPECT_NE(host.model->asked.find("Work: the owner’s job."), std::string::npos) << "sections are offered described";
}

TEST_F(FeedsStateTest, AnUnreadHideListKeepsArticlesFromCloudModelsOnly) {
  host.library = {section("Home"), section("Work", "business")};
  host.hideListUnread = true;
  host.model->answer = R"({"wikis":[]})";
  host.model->local = false;
  state->setFeedMessage(std::string("before"));
  QCoro::waitFor(state->saveToLibraryAuto("Title", "Text"));
  EXPECT_EQ(host.errors, std::vector<std::string>{std::string(SendRules::hideListUnreadableSentence)});
  EXPECT_EQ(state->feedMessage(), "before");
  EXPECT_EQ(host.model->calls, 0);
  EXPECT_TRUE(host.imports.empty());

  host.model->local = true;
  QCoro::waitFor(state->saveToLibraryAuto("Title", "Text"));
  EXPECT_EQ(host.imports.size(), 1u);
}

TEST_F(FeedsStateTest, AnArticleAsTextNamesWhereItComesFrom) {
  server.route("GET", "/a.xml", feedResponse("Alpha", {"1"}));
  const Uuid a = follow("/a.xml");
  FeedItem item = FeedItem::make("x", a, "Title", "https://example.org/x", std::nullopt, "The summary.");
  EXPECT_EQ(state->importText(item), "Source: https://example.org/x\nFrom the feed: Alpha\n\nThe summary.");
  item.published = currentDate();
  const std::string dated = state->importText(item);
  EXPECT_TRUE(dated.starts_with("Source: https://example.org/x\nFrom the feed: Alpha\nPublished: ")) << dated;
  EXPECT_TRUE(dated.ends_with("\n\nThe summary.")) << dated;
  state->removeFeed(a);
  item.published.reset();
  item.link.clear();
  EXPECT_EQ(state->importText(item), "Source: \nFrom the feed: \n\nThe summary.");

  host.library = {section("Home")};
  const Uuid chosen = Uuid::random();
  state->saveToLibrary(item, chosen);
  ASSERT_EQ(host.imports.size(), 1u);
  EXPECT_EQ(host.imports[0].section, chosen);
  EXPECT_EQ(host.imports[0].text, state->importText(item));
  EXPECT_EQ(host.imports[0].folder, "reading");
}

TEST(FeedsStateSort, TheArticleOrderIsReadFromTheSettingsAndStoredThere) {
  struct Case {
    std::optional<std::string> stored;
    FeedSort read;
  };
  for (const Case& c : {Case{std::nullopt, FeedSort::newest}, Case{"oldest", FeedSort::oldest},
                        Case{"sideways", FeedSort::newest}}) {
    TempDir dir;
    AppContext context;
    context.settings = std::make_shared<SettingsStore>(dir.path() / "settings.json");
    if (c.stored) context.settings->write("feedSort", *c.stored);
    FeedsState state(nullptr);
    state.keepSortIn(context);
    EXPECT_EQ(state.feedSort(), c.read) << c.stored.value_or("none");
    state.setFeedSort(FeedSort::byFeed);
    EXPECT_EQ(SettingsStore(dir.path() / "settings.json").readString("feedSort"), "byFeed");
  }
}

}  // namespace feeds_state_tests
