// The feed reader page in the real main window: the keyboard through its three columns, adding a feed,
// each menu, saving an article into the Library by the split button's two halves, and the column settings
// kept for the next start.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

#include "Feeds/FeedReaderView.hpp"
#include "Feeds/FeedsState.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Platform/Bytes.hpp"
#include "MainWindowFixture.hpp"

namespace feed_reader_window_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

class FeedReaderWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    news = Feed::make("https://news.example/feed", "Harbour News");
    blog = Feed::make("https://blog.example/feed", "Garden Blog");
    FeedState state;
    state.feeds = {news, blog};
    const Date day = *parseISO8601("2026-12-10T10:00:00Z");
    state.items = {FeedItem::make("n2", news.id, "Tide tables", "https://news.example/2?utm_source=rss", day, "High at six."),
                   FeedItem::make("n1", news.id, "Ferry times", "https://news.example/1", day - std::chrono::hours(24), ""),
                   FeedItem::make("b1", blog.id, "Planting <b>garlic</b>", "https://blog.example/1", std::nullopt,
                                  "Plant in <b>autumn</b>.")};
    feeds().setFeedState(state);
    model->setSidebarMode(SidebarMode::rss);
    settle();
  }

  FeedsState& feeds() { return app->feeds(); }
  // The item `name` in the window, the rows of its lists and the items of its open menus included.
  QQuickItem* item(const char* name) const {
    if (QQuickItem* found = MainWindowTest::item(name)) return found;
    return qobject_cast<QQuickItem*>(findIn(window->contentItem(), QString::fromUtf8(name)));
  }
  FeedReaderView* reader() const { return qobject_cast<FeedReaderView*>(find("feedReaderView")); }
  bool focused(const char* name) const {
    QQuickItem* target = item(name);
    return target != nullptr && target->hasActiveFocus();
  }
  void click(const char* name, Qt::MouseButton button = Qt::LeftButton) const {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name;
    ASSERT_TRUE(target->isVisible()) << name;
    QTest::mouseClick(window, button, {}, centre(target));
    settle();
  }
  // Opens a Library section "Home" kept in the temporary folder.
  Uuid openSection() {
    const fs::path folder = dir.path() / "Home";
    fs::create_directories(folder);
    const Uuid home = Uuid::random();
    library().setWorkspaces({Workspace{home, "Home", bytesOf(folder.string()), "Home", "personal", std::nullopt}});
    library().setKbs({{home, std::make_shared<KnowledgeBase>(folder)}});
    settle();
    return home;
  }
  std::string reviewTitle() const {
    const KBReview* review = library().kbJob().reviewOrNull();
    return review ? review->conversationTitle : std::string();
  }

  // The rows drawn as selected in the list of all articles, after the same steps as a start with one
  // article open.
  void chooseAndCheckShading() {
    FeedState state = feeds().feedState();
    state.items[0].title = "New ferry timetable starts on Monday with two extra evening crossings";
    state.items[1].isRead = true;
    state.items[1].readLater = true;
    feeds().setSelectedFeedItemID(std::nullopt);
    feeds().setFeedState(state);
    settle();
    feeds().setFeedFilter(FeedFilter::all());
    feeds().setSelectedFeedItemID(std::string("n2"));
    feeds().setRead("n2", true);
    settle();
    QStringList shaded;
    for (QQuickItem* row : itemsWith(item("articleList"), "selected", true)) shaded.append(row->objectName());
    EXPECT_EQ(shaded, QStringList{QStringLiteral("articleRow_New ferry timetable starts on Monday with two extra evening crossings")});
  }

  Feed news, blog;
};

TEST_F(FeedReaderWindowTest, TheKeyboardWalksThroughAllThreeColumns) {
  ASSERT_NE(reader(), nullptr);
  QAbstractItemModelTester feedTester(reader()->feeds(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester articleTester(reader()->articles(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QQuickItem* browser = item("browserPage");  // no other page over this one
  EXPECT_TRUE(browser == nullptr || !browser->isVisible());
  ASSERT_TRUE(waitFor([&] { return focused("feedColumn"); }));  // the keys start in the leftmost column

  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* focus;              // the item that has the keys after it
    FeedFilter filter;              // the list shown after it
    std::optional<std::string> selected;
  };
  const FeedFilter all = FeedFilter::all();
  const std::vector<Step> walk = {
      {Qt::Key_Up, {}, "feedColumn", all, std::nullopt},  // at the top nothing moves
      {Qt::Key_Down, {}, "feedColumn", FeedFilter::unread(), std::nullopt},
      {Qt::Key_Down, {}, "feedColumn", FeedFilter::readLater(), std::nullopt},
      {Qt::Key_Down, {}, "feedColumn", FeedFilter::feed(news.id), std::nullopt},
      {Qt::Key_Tab, {}, "articleList", FeedFilter::feed(news.id), "n2"},  // the first article, marked read
      {Qt::Key_Down, {}, "articleList", FeedFilter::feed(news.id), "n1"},
      {Qt::Key_Down, {}, "articleList", FeedFilter::feed(news.id), "n1"},  // no wrap at the end
      {Qt::Key_Left, {}, "feedColumn", FeedFilter::feed(news.id), "n1"},
      {Qt::Key_Down, {}, "feedColumn", FeedFilter::feed(blog.id), "n1"},
      {Qt::Key_Right, {}, "articleList", FeedFilter::feed(blog.id), "b1"},  // n1 is not listed here
      {Qt::Key_Tab, Qt::ShiftModifier, "feedColumn", FeedFilter::feed(blog.id), "b1"},
      {Qt::Key_Return, {}, "articleList", FeedFilter::feed(blog.id), "b1"},  // listed: it stays
      {Qt::Key_Up, {}, "articleList", FeedFilter::feed(blog.id), "b1"},
  };
  for (const Step& step : walk) {
    key(step.key, step.modifiers);
    settle();
    SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString());
    EXPECT_TRUE(focused(step.focus)) << step.focus;
    EXPECT_EQ(feeds().feedFilter(), step.filter);
    EXPECT_EQ(feeds().selectedFeedItemID(), step.selected);
  }
  for (const char* id : {"n2", "n1", "b1"}) EXPECT_TRUE(feeds().feedItem(id)->isRead) << id;
  // The reader shows the selection as plain text, markup and all.
  EXPECT_EQ(item("readerTitle")->property("text").toString().toStdString(), "Planting <b>garlic</b>");
  EXPECT_EQ(item("readerText")->property("text").toString().toStdString(), "Plant in <b>autumn</b>.");
  EXPECT_EQ(item("readerMeta")->property("text").toString().toStdString(), "Garden Blog");
  // Its lines are spaced by 0.22 of the reading size, which follows the setting at once.
  auto* text = item("readerText")->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  const struct {
    double size, spacing;
  } sizes[] = {{16, 3.52}, {20, 4.4}};
  for (const auto& size : sizes) {
    model->preferences().setReadingSize(size.size);
    settle();
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
      EXPECT_NEAR(block.blockFormat().lineHeight(), size.spacing, 1e-9) << size.size;
    EXPECT_EQ(text->firstBlock().blockFormat().lineHeightType(), QTextBlockFormat::LineDistanceHeight);
  }

  // Plain Tab goes on from the list to the reader's buttons, which work from the keyboard.
  key(Qt::Key_Tab);
  EXPECT_TRUE(focused("readerReadLaterButton"));
  key(Qt::Key_Space);
  EXPECT_TRUE(feeds().feedItem("b1")->readLater);
  EXPECT_EQ(item("readerReadLaterButton")->property("text").toString(), "Remove from Read later");

  // With the feed column hidden, Left stays in the list and Shift+Tab goes on elsewhere.
  click("feedColumnButton");
  EXPECT_FALSE(item("feedColumn")->isVisible());
  item("articleList")->forceActiveFocus();
  key(Qt::Key_Left);
  EXPECT_TRUE(focused("articleList"));
  key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_FALSE(focused("articleList"));
  EXPECT_FALSE(focused("feedColumn"));

  // Only the selected article's row is shaded, also after the list changed under it.
  chooseAndCheckShading();
}

TEST_F(FeedReaderWindowTest, AFailedAddKeepsTheTypedAddress) {
  click("feedAddressField");
  EXPECT_FALSE(item("feedAddButton")->isEnabled());
  for (const QChar c : QStringLiteral("news.example/feed")) {
    QTest::sendKeyEvent(QTest::Press, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  EXPECT_TRUE(item("feedAddButton")->isEnabled());
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return feeds().feedMessage().has_value() && !feeds().feedsBusy(); }));
  settle();
  EXPECT_EQ(item("feedAddressField")->property("text").toString(), "news.example/feed");
  EXPECT_TRUE(item("feedMessageLine")->isVisible());
  EXPECT_EQ(item("feedMessage")->property("text").toString().toStdString(), *feeds().feedMessage());
  click("closeFeedMessage");
  EXPECT_EQ(feeds().feedMessage(), std::nullopt);
  EXPECT_FALSE(item("feedMessageLine")->isVisible());
}

TEST_F(FeedReaderWindowTest, EachMenuItemDoesWhatItSays) {
  const Uuid home = openSection();
  // The article menu, by a secondary click on a row.
  const auto menuOn = [&](const char* row, const char* entry) {
    click(row, Qt::RightButton);
    ASSERT_TRUE(waitFor([&] { return item(entry) && item(entry)->isVisible(); })) << entry;
    click(entry);
  };
  menuOn("articleRow_Tide tables", "articleReadItem");
  EXPECT_TRUE(feeds().feedItem("n2")->isRead);
  EXPECT_EQ(feeds().selectedFeedItemID(), std::nullopt);  // marked without being selected
  menuOn("articleRow_Tide tables", "articleReadItem");
  EXPECT_FALSE(feeds().feedItem("n2")->isRead);
  menuOn("articleRow_Tide tables", "articleReadLaterItem");
  EXPECT_TRUE(feeds().feedItem("n2")->readLater);
  menuOn("articleRow_Tide tables", "articleOpenItem");
  EXPECT_EQ(openedUrls, (std::vector<std::string>{"https://news.example/2"}));
  menuOn("articleRow_Tide tables", "articleCopyLinkItem");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://news.example/2");
  menuOn("articleRow_Tide tables", "articleCopyTitleItem");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Tide tables");
  menuOn("articleRow_Ferry times", "articleSaveAutoItem");
  EXPECT_EQ(feeds().selectedFeedItemID(), "n1");  // selected, not marked read
  EXPECT_FALSE(feeds().feedItem("n1")->isRead);
  ASSERT_TRUE(waitFor([&] { return !reviewTitle().empty(); }));
  EXPECT_NE(reviewTitle().find("Ferry times"), std::string::npos);
  library().cancelKBJob();
  static_cast<void>(home);

  // The feed row's menu: refreshing asks the feed's site, stopping to follow drops the feed at once.
  click("feedRow_Garden Blog");
  EXPECT_EQ(feeds().feedFilter(), FeedFilter::feed(blog.id));
  click("feedRow_Garden Blog", Qt::RightButton);
  ASSERT_TRUE(waitFor([&] { return item("stopFollowingItem") && item("stopFollowingItem")->isVisible(); }));
  EXPECT_EQ(item("stopFollowingItem")->property("text").toString(), QString::fromUtf8("Stop following \u201CGarden Blog\u201D"));
  click("stopFollowingItem");
  EXPECT_EQ(feeds().feedState().feeds.size(), 1u);
  EXPECT_EQ(feeds().feedFilter(), FeedFilter::all());
  // The list drops the row's delegate later, with the deletions the event loop delivers.
  EXPECT_TRUE(waitFor([&] { return item("feedRow_Garden Blog") == nullptr; }));
}

TEST_F(FeedReaderWindowTest, SaveToLibraryByTheArrowAndByTheButton) {
  const Uuid home = openSection();
  feeds().setSelectedFeedItemID(std::string("n2"));
  settle();
  EXPECT_TRUE(item("readerSave")->isEnabled());
  EXPECT_TRUE(library().canSaveToKnowledgeBase());  // the app's Save command saves the shown article too

  click("readerSaveArrow");
  ASSERT_TRUE(waitFor([&] { return item("readerSection_Home") && item("readerSection_Home")->isVisible(); }));
  click("readerSection_Home");
  ASSERT_TRUE(waitFor([&] { return !reviewTitle().empty(); }));
  EXPECT_NE(reviewTitle().find("Tide tables"), std::string::npos);
  EXPECT_EQ(library().kbJob().reviewOrNull()->groups.at(0).workspaceID, home);
  library().cancelKBJob();
  settle();

  click("readerSaveButton");
  ASSERT_TRUE(waitFor([&] { return !reviewTitle().empty(); }));
  EXPECT_NE(reviewTitle().find("Tide tables"), std::string::npos);
  library().cancelKBJob();
  settle();

  // The app's Save command takes the same way, never the chat selected on another page.
  library().saveToKnowledgeBase();
  ASSERT_TRUE(waitFor([&] { return !reviewTitle().empty(); }));
  EXPECT_NE(reviewTitle().find("Tide tables"), std::string::npos);
  library().cancelKBJob();

  // Without a section there is nothing to save into, from the reader or from an article's menu.
  library().setWorkspaces({});
  library().setKbs({});
  settle();
  EXPECT_FALSE(item("readerSave")->isEnabled());
  EXPECT_FALSE(library().canSaveToKnowledgeBase());
  click("articleRow_Ferry times", Qt::RightButton);
  ASSERT_TRUE(waitFor([&] { return item("articleSaveAutoItem") && item("articleSaveAutoItem")->isVisible(); }));
  EXPECT_FALSE(item("articleSaveAutoItem")->isEnabled());
  QList<QQuickItem*> sectionItems;
  for (QQuickItem* found : itemsWith(window->contentItem(), "text", QStringLiteral("Save to a section")))
    if (found->inherits("QQuickMenuItem")) sectionItems.append(found);
  ASSERT_EQ(sectionItems.size(), 1);
  EXPECT_FALSE(sectionItems[0]->isEnabled());
  key(Qt::Key_Escape);
}

TEST_F(FeedReaderWindowTest, TheColumnSettingsAreKeptForTheNextStart) {
  EXPECT_TRUE(item("feedRow_Harbour News")->isVisible());
  click("feedsHeader");
  EXPECT_FALSE(item("feedList")->isVisible());
  click("feedColumnButton");
  EXPECT_FALSE(item("feedColumn")->isVisible());

  // A new start reads both from the settings file.
  Preferences restarted(std::make_shared<SettingsStore>(dir / "settings.json"), {});
  restarted.restore();
  EXPECT_FALSE(restarted.rssColumnOpen());
  EXPECT_FALSE(restarted.rssFeedsOpen());

  click("feedColumnButton");
  click("feedsHeader");
  Preferences again(std::make_shared<SettingsStore>(dir / "settings.json"), {});
  again.restore();
  EXPECT_TRUE(again.rssColumnOpen());
  EXPECT_TRUE(again.rssFeedsOpen());
}

}  // namespace feed_reader_window_tests
