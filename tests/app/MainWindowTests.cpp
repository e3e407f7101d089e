#include <gtest/gtest.h>

#include <QQmlAbstractUrlInterceptor>
#include <QQuickItem>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ChatScreen/ChatActions.hpp"
#include "MainWindowFixture.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Platform/Bytes.hpp"
#include "Agent/AgentSheets.hpp"
#include "Chat/ChatSheets.hpp"
#include "Help/HelpSheets.hpp"
#include "Library/LibrarySheets.hpp"

namespace main_window_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::MainWindowTest;
namespace fs = std::filesystem;

namespace {

using orvik::test::waitFor;

TEST_F(MainWindowTest, OpensWithItsMinimumSizeOrTheScreensWhereThatIsSmaller) {
  EXPECT_TRUE(window->isVisible());
  // The test screen may be smaller than the window's own minimum; the minimum then gives way to it.
  const QSize free = window->screen()->availableGeometry().size();
  EXPECT_EQ(window->minimumWidth(), std::min(kMainWindowMinimumWidth, free.width()));
  EXPECT_EQ(window->minimumHeight(), std::min(kMainWindowMinimumHeight, free.height()));
}

TEST_F(MainWindowTest, TheSetupChecklistMarkedDoneOpensOnlyWhenAsked) {
  // "onboardingDone" is stored, and the window itself has the keys.
  settle();
  EXPECT_FALSE(model->sheets().isUp(HelpSheets::onboarding));
  EXPECT_FALSE(sheetOpen("onboardingSheet"));
  key(Qt::Key_F, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(model->focusMode());
  key(Qt::Key_F, Qt::ShiftModifier | Qt::ControlModifier);

  // Help, Setup Checklist opens it.
  QObject* command = find("checklistCommand");
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(command->property("enabled").toBool());
  QMetaObject::invokeMethod(command, "trigger");
  ASSERT_NE(openedSheet("onboardingSheet"), nullptr);
  EXPECT_TRUE(model->sheets().isUp(HelpSheets::onboarding));
}

// Every command of the window, Quit among them, is an item of exactly one of the menu bar's menus.
TEST_F(MainWindowTest, EveryCommandIsAnItemOfOneMenuOfTheBar) {
  QObject* bar = find("menuBar");
  ASSERT_NE(bar, nullptr);
  std::map<QObject*, int> items;  // how many items of the bar's menus run each action
  int menuCount = 0;
  for (QObject* menu : bar->findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
    if (!menu->inherits("QQuickMenu")) continue;
    ++menuCount;
    const int count = menu->property("count").toInt();
    EXPECT_GT(count, 0) << menu->property("title").toString().toStdString();
    for (int i = 0; i < count; ++i) {
      QQuickItem* row = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
      if (auto* action = row ? row->property("action").value<QObject*>() : nullptr) ++items[action];
    }
  }
  EXPECT_EQ(menuCount, 5);
  int commands = 0;
  for (QObject* object : window->findChildren<QObject*>()) {
    if (!object->inherits("QQuickAction") || !object->objectName().endsWith("Command")) continue;
    ++commands;
    EXPECT_EQ(items[object], 1) << object->objectName().toStdString();
  }
  EXPECT_GT(commands, 20);
}

// The window with the QML files its engine reads written down, by name.
class FilesReadTest : public MainWindowTest {
 protected:
  struct Reading final : QQmlAbstractUrlInterceptor {
    QSet<QString> names;
    QUrl intercept(const QUrl& url, DataType type) override {
      if (type == QmlFile) names.insert(url.fileName());
      return url;
    }
  } read;
  FilesReadTest() {
    beforeWindow = [this] { engine->addUrlInterceptor(&read); };
  }
};

// What the window's first frame does not show is not even compiled as it starts: each is read from its
// file when first wanted.
TEST_F(FilesReadTest, TheStartReadsNoFileOfWhatTheFirstFrameDoesNotShow) {
  ASSERT_TRUE(read.names.contains("WindowContent.qml"));
  for (const char* unshown :
       {"Confirmation.qml", "WikiDeletion.qml", "ChatDeletion.qml", "RenameDialog.qml", "DialogFrame.qml",
        "FolderPanel.qml", "FolderChooser.qml", "FolderBrowser.qml", "GiveDialog.qml", "EventMenu.qml",
        "TourOverlay.qml", "MessageDelegates.qml", "MessageRow.qml", "RichText.qml", "RichParagraph.qml",
        "OnboardingSheet.qml", "HelpPopup.qml"})
    EXPECT_FALSE(read.names.contains(unshown)) << unshown;
}

// The window before its first frame, which shows the menu bar's titles alone: the menus are made after it.
class BeforeFirstFrameTest : public MainWindowTest {
 protected:
  BeforeFirstFrameTest() { waitForFirstFrame = false; }
};

// A title pressed before its menu is made still opens it, with its items; the others come once the window
// has drawn.
TEST_F(BeforeFirstFrameTest, AMenuTitlePressedBeforeTheMenusAreMadeOpensItsMenu) {
  ASSERT_FALSE(view->firstFrameDrawn());
  QObject* bar = find("menuBar");
  ASSERT_NE(bar, nullptr);
  const auto titleAt = [bar](int index) {
    QQuickItem* title = nullptr;
    QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, title), Q_ARG(int, index));
    return title;
  };
  // The menu of the bar's title `index`, once made.
  const auto menuAt = [&](int index) {
    QQuickItem* title = titleAt(index);
    return title ? title->property("menu").value<QObject*>() : nullptr;
  };
  ASSERT_EQ(bar->property("count").toInt(), 5);
  EXPECT_EQ(menuAt(0), nullptr);
  QQuickItem* file = titleAt(0);
  ASSERT_NE(file, nullptr);
  // As a click or its Alt key would.
  ASSERT_TRUE(QMetaObject::invokeMethod(file, "triggered"));
  QObject* menu = menuAt(0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->objectName(), "fileMenu");
  EXPECT_TRUE(menu->property("visible").toBool());
  EXPECT_GT(menu->property("count").toInt(), 0);
  // Under its title, where the bar opens a menu it has.
  auto* parent = menu->property("parent").value<QQuickItem*>();
  ASSERT_NE(parent, nullptr);
  const QPointF at = parent->mapToScene(QPointF(menu->property("x").toReal(), menu->property("y").toReal()));
  const QPointF under = file->mapToScene(QPointF(0, file->height()));
  EXPECT_NEAR(at.x(), under.x(), 0.5);
  EXPECT_NEAR(at.y(), under.y(), 0.5);
  QMetaObject::invokeMethod(menu, "close");
  ASSERT_TRUE(waitFor([&] { return madeAfterFirstFrame(); }));
  for (int index = 0; index < 5; ++index) EXPECT_NE(menuAt(index), nullptr) << index;
}

// The pages with columns of their own (notes, calendar, feeds, mail, friends) give the side panel's room to
// them; the chat, the Library and the browser keep it beside them.
TEST_F(MainWindowTest, PagesWithColumnsOfTheirOwnTakeTheSidePanelsRoom) {
  model->preferences().setShowContextPanel(true);
  const struct {
    SidebarMode page;
    bool panelHidden;
  } pages[] = {{SidebarMode::chats, false}, {SidebarMode::wiki, false},  {SidebarMode::browser, false},
               {SidebarMode::notes, true},  {SidebarMode::calendar, true}, {SidebarMode::rss, true},
               {SidebarMode::mail, true},   {SidebarMode::friends, true}};
  for (const auto& page : pages) {
    SCOPED_TRACE(static_cast<int>(page.page));
    model->setSidebarMode(page.page);
    settle();
    EXPECT_EQ(view->panelHidden(), page.panelHidden);
    EXPECT_EQ(item("sidePanel")->isVisible(), !page.panelHidden);
  }
}

TEST_F(MainWindowTest, ViewKeysToggleFocusModeAndTheColumns) {
  ASSERT_TRUE(item("sidebar")->isVisible());
  key(Qt::Key_F, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(model->focusMode());
  EXPECT_FALSE(item("sidebar")->isVisible());
  EXPECT_FALSE(item("sidebarHandle")->isVisible());
  EXPECT_FALSE(item("sidePanel")->isVisible());
  EXPECT_FALSE(item("menuBar")->isVisible());
  EXPECT_EQ(find("focusModeCommand")->property("text").toString(), "Leave Focus Mode");
  // Focus mode leaves the column switches alone.
  EXPECT_TRUE(model->preferences().showSidebar());
  EXPECT_TRUE(model->preferences().showContextPanel());

  QQuickItem* leave = item("leaveFocusMode");
  ASSERT_TRUE(leave->isVisible());
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("leaveFocusMode"));
  EXPECT_FALSE(model->focusMode());
  EXPECT_TRUE(item("sidebar")->isVisible());
  EXPECT_TRUE(item("menuBar")->isVisible());
  EXPECT_EQ(find("focusModeCommand")->property("text").toString(), "Focus Mode");

  EXPECT_EQ(find("sidePanelCommand")->property("text").toString(), "Hide Side Panel");
  key(Qt::Key_0, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_FALSE(model->preferences().showContextPanel());
  EXPECT_EQ(model->defaults->readBoolObject("showContextPanel"), false);
  EXPECT_EQ(find("sidePanelCommand")->property("text").toString(), "Show Side Panel");
  EXPECT_FALSE(item("panelHandle")->isVisible());

  key(Qt::Key_S, Qt::MetaModifier | Qt::ControlModifier);
  EXPECT_FALSE(model->preferences().showSidebar());
  EXPECT_EQ(find("sidebarCommand")->property("text").toString(), "Show Sidebar");
  key(Qt::Key_S, Qt::MetaModifier | Qt::ControlModifier);
  EXPECT_TRUE(model->preferences().showSidebar());
}

TEST_F(MainWindowTest, GoKeysSwitchPlacesAndHiddenPlacesAreDisabled) {
  key(Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
  EXPECT_EQ(model->libraryRevealToken(), 1);
  EXPECT_EQ(view->page(), "wiki");

  // Ctrl+Y twice returns to the page shown before the full calendar.
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::calendar);
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);

  key(Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::browser);
  EXPECT_EQ(model->browserFocusToken(), 1);

  model->preferences().setHiddenTabs({SidebarTab::mail, SidebarTab::search});
  EXPECT_FALSE(find("mailCommand")->property("enabled").toBool());
  key(Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::browser);
  // Search and the full calendar stay enabled whatever is hidden.
  EXPECT_TRUE(find("searchCommand")->property("enabled").toBool());
  EXPECT_TRUE(find("calendarCommand")->property("enabled").toBool());

  model->preferences().setHiddenTabs({});
  EXPECT_TRUE(find("mailCommand")->property("enabled").toBool());
  key(Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::mail);
}

// The places other than the chats are read from their files at their first showing: each key shows its page
// filling the page's room, with the keys where the page puts them.
TEST_F(MainWindowTest, EachPlacesKeyShowsItsPageTheFirstTime) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* page;
  } places[] = {{Qt::Key_I, Qt::ControlModifier, "reader"},
                {Qt::Key_J, Qt::ControlModifier, "notesPage"},
                {Qt::Key_Y, Qt::ControlModifier, "calendarPage"},
                {Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier, "mailPage"},
                {Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier, "feedReaderPage"},
                {Qt::Key_U, Qt::ControlModifier, "friendsPage"},
                {Qt::Key_B, Qt::ControlModifier, "browserPage"}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.page);
    ASSERT_EQ(item(place.page), nullptr);
    key(place.key, place.modifiers);
    settle();
    QQuickItem* page = item(place.page);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->size(), item("page")->size());
  }
  // The browser's page was given the place's token: the caret is in its address field.
  EXPECT_TRUE(waitFor([&] { return item("browserAddressField")->hasActiveFocus(); }));
}

TEST_F(MainWindowTest, SearchTogglesThePaletteAndTheDimmerClosesIt) {
  key(Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(palette().shown());
  key(Qt::Key_K, Qt::ControlModifier);
  EXPECT_FALSE(palette().shown());

  QMetaObject::invokeMethod(find("commandPaletteCommand"), "trigger");
  QMetaObject::invokeMethod(find("commandPaletteCommand"), "trigger");
  EXPECT_TRUE(palette().shown());
  ASSERT_TRUE(waitFor([&] { return item("paletteLayer")->opacity() == 1.0; }));
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(30, 700));
  EXPECT_FALSE(palette().shown());
}

// The palette and the tour are made after the window's first frame: one asked for before that shows once it
// is made, with the keys, and gives them back when it closes.
struct AskedAtStart {
  const char* name;
  void (*ask)(App&);
  // The item that then has the keys.
  const char* keys;
};

class AskedAtStartTest : public MainWindowTest, public ::testing::WithParamInterface<AskedAtStart> {
 protected:
  AskedAtStartTest() {
    beforeWindow = [this] { GetParam().ask(*app); };
  }
};

TEST_P(AskedAtStartTest, ShowsOnceMadeWithTheKeysAndGivesThemBack) {
  EXPECT_TRUE(waitFor([&] {
    QObject* keys = find(GetParam().keys);
    return keys != nullptr && keys->property("activeFocus").toBool();
  }));
  // Escape closes it, and the keys go back to what had them.
  key(Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return find("composerField")->property("activeFocus").toBool(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Window, AskedAtStartTest,
    ::testing::Values(AskedAtStart{"palette", [](App& app) { app.palette().setShown(true); }, "paletteField"},
                      AskedAtStart{"tour", [](App& app) { app.tour().startTour(); }, "tourNext"}),
    [](const auto& info) { return std::string(info.param.name); });

// Save's rule follows the chat, and every Save control follows the rule.
TEST_F(MainWindowTest, SaveFollowsItsRule) {
  const auto canSave = [&] {
    const bool can = library().canSaveToKnowledgeBase();
    EXPECT_EQ(find("saveCommand")->property("enabled").toBool(), can);
    return can;
  };
  EXPECT_FALSE(canSave());
  Conversation chat = Conversation::started(false, false);
  chat.messages.push_back({Role::user, "Hello", {}, {}});
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  EXPECT_FALSE(canSave());  // no Library section open
  auto kbs = library().kbs();
  kbs[Uuid::random()] = std::make_shared<KnowledgeBase>(dir / "library");
  library().setKbs(kbs);
  EXPECT_TRUE(canSave());
  ASSERT_NE(find("sidePanelView"), nullptr);
  EXPECT_TRUE(find("sidePanelView")->property("canSave").toBool());
  model->sending().reply().begin(chat.id);
  EXPECT_FALSE(canSave());
  model->sending().reply().end();
  library().setKbJob(KBJobState::working());
  EXPECT_FALSE(canSave());
  library().setKbJob(KBJobState::idle());
  model->chats().modifyConversations([](auto& list) { list[0].isIncognito = true; });
  EXPECT_FALSE(canSave());
  model->chats().modifyConversations([](auto& list) { list[0].isIncognito = false; list[0].messages.clear(); });
  EXPECT_FALSE(canSave());
  model->chats().modifyConversations([](auto& list) { list[0].messages.push_back({Role::user, "Hi", {}, {}}); });
  EXPECT_TRUE(canSave());
  model->setSidebarMode(SidebarMode::rss);  // the feed page with no article open
  EXPECT_FALSE(canSave());
}

TEST_F(MainWindowTest, DraggingAHandleFollowsThePointerAndClampsToTheColumnsRange) {
  model->preferences().setSidebarWidth(400);
  const QPoint start = centreOf("sidebarHandleHit");
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, start + QPoint(100, 0));
  EXPECT_DOUBLE_EQ(model->preferences().sidebarWidth(), 420);
  QTest::mouseMove(window, start + QPoint(10, 0));
  EXPECT_DOUBLE_EQ(model->preferences().sidebarWidth(), 410);
  QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(10, 0));
  EXPECT_EQ(model->defaults->readReal("sidebarWidth"), 410.0);

  // The panel widens to the left and never narrows below 260.
  const QPoint panel = centreOf("panelHandleHit");
  QTest::mousePress(window, Qt::LeftButton, {}, panel);
  QTest::mouseMove(window, panel - QPoint(50, 0));
  EXPECT_DOUBLE_EQ(model->preferences().panelWidth(), 366);
  QTest::mouseMove(window, panel + QPoint(200, 0));
  EXPECT_DOUBLE_EQ(model->preferences().panelWidth(), 260);
  QTest::mouseRelease(window, Qt::LeftButton, {}, panel + QPoint(200, 0));

  // A click that does not move changes nothing; a double-click restores the default.
  QTest::qWait(500);
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("panelHandleHit"));
  EXPECT_DOUBLE_EQ(model->preferences().panelWidth(), 260);
  QTest::mouseDClick(window, Qt::LeftButton, {}, centreOf("panelHandleHit"));
  EXPECT_DOUBLE_EQ(model->preferences().panelWidth(), 316);
  QTest::mouseDClick(window, Qt::LeftButton, {}, centreOf("sidebarHandleHit"));
  EXPECT_DOUBLE_EQ(model->preferences().sidebarWidth(), 252);
}

TEST_F(MainWindowTest, ANarrowWindowDrawsTheColumnsNarrowerButKeepsTheirWidths) {
  model->preferences().setSidebarWidth(420);
  model->preferences().setPanelWidth(560);
  window->resize(900, 600);
  ASSERT_TRUE(waitFor([&] { return item("page")->width() < 400; }));
  EXPECT_NEAR(item("page")->width(), 360, 0.5);
  EXPECT_LT(item("sidebar")->width(), 420);
  EXPECT_DOUBLE_EQ(model->preferences().sidebarWidth(), 420);
}

TEST_F(MainWindowTest, TheFloatingPanelIsMadeOnceThePanelHidesAndShowsOnlyWhileRevealed) {
  // Nothing can reveal a floating copy of a column that is docked: none is made.
  settle();
  EXPECT_TRUE(item("sidePanel")->isVisible());
  EXPECT_EQ(item("floatingPanel"), nullptr);
  EXPECT_EQ(item("floatingSidebar"), nullptr);

  model->preferences().setShowContextPanel(false);
  QQuickItem* floating = item("floatingPanel");
  ASSERT_NE(floating, nullptr);
  EXPECT_FALSE(floating->isVisible());
  EXPECT_EQ(item("floatingSidebar"), nullptr);
  // A new window width does not slide the hidden floating panel in.
  window->resize(1000, 700);
  QTest::qWait(50);
  EXPECT_FALSE(floating->isVisible());
  view->setPeek("trailing");
  ASSERT_TRUE(waitFor([&] { return floating->x() == window->width() - floating->width(); }));
  EXPECT_TRUE(floating->isVisible());
  view->setPeek("");
  EXPECT_TRUE(waitFor([&] { return !floating->isVisible(); }));
  // Made once, it stays as the panel docks again.
  model->preferences().setShowContextPanel(true);
  EXPECT_EQ(item("floatingPanel"), floating);
}

TEST_F(MainWindowTest, AHiddenColumnPeeksFromItsEdgeAndItsPinDocksIt) {
  // Nothing reacts at the edges while both columns are shown.
  QTest::mouseMove(window, QPoint(4, 300));
  EXPECT_EQ(view->peek(), "");

  model->setFocusMode(true);
  QTest::mouseMove(window, QPoint(600, 300));
  QTest::mouseMove(window, QPoint(4, 20));  // the top 40 points reveal nothing
  EXPECT_EQ(view->peek(), "");
  QTest::mouseMove(window, QPoint(4, 300));
  EXPECT_EQ(view->peek(), "leading");
  QQuickItem* floating = item("floatingSidebar");
  ASSERT_TRUE(waitFor([&] { return floating->x() == 0; }));
  EXPECT_EQ(floating->width(), 252);
  QTest::mouseMove(window, QPoint(100, 300));
  QTest::mouseMove(window, QPoint(700, 300));
  EXPECT_EQ(view->peek(), "");

  // The side panel peeks in turn.
  QTest::mouseMove(window, QPoint(window->width() - 4, 300));
  EXPECT_EQ(view->peek(), "trailing");
  QTest::mouseMove(window, QPoint(700, 300));
  // The sidebar has slid away before the pointer goes back to its edge.
  ASSERT_TRUE(waitFor([&] { return !floating->isVisible(); }));

  QTest::mouseMove(window, QPoint(4, 300));
  ASSERT_TRUE(waitFor([&] { return floating->x() == 0; }));
  QTest::mouseMove(window, centreOf("pinSidebar"));
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("pinSidebar"));
  EXPECT_FALSE(model->focusMode());
  EXPECT_TRUE(model->preferences().showSidebar());
  EXPECT_TRUE(item("sidebar")->isVisible());

  // Switching a column ends any peek.
  view->setPeek("trailing");
  model->preferences().setShowContextPanel(false);
  EXPECT_EQ(view->peek(), "");
}

// The docked and floating copies of a column: the one that shows, and only that one, is reached by Tab and
// takes the keys its commands send, at the window's smallest size; a column that shows in neither takes
// nothing.
TEST_F(MainWindowTest, TheKeysReachTheCopyOfAColumnThatShowsAndNoOther) {
  resizeTo(window->minimumWidth(), window->minimumHeight());
  const char* const columns[] = {"sidebar", "floatingSidebar", "sidePanel", "floatingPanel"};
  const auto inColumn = [&](QQuickItem* focused, const char* column) {
    QQuickItem* holder = item(column);
    return focused != nullptr && holder != nullptr && holder->isAncestorOf(focused);
  };
  // Hides both columns (focus mode) and reveals the one at `peek`, or shows both docked.
  const auto arrange = [&](bool hidden, const char* peek) {
    model->setFocusMode(hidden);
    view->setPeek(QString::fromLatin1(peek));
    // The floating copies slide in or out: each is to have arrived.
    // A floating copy is made only once its column hides.
    const auto shows = [&](const char* column) { return item(column) != nullptr && item(column)->isVisible(); };
    ASSERT_TRUE(waitFor([&] {
      return shows("floatingSidebar") == (std::string_view(peek) == "leading") &&
             shows("floatingPanel") == (std::string_view(peek) == "trailing");
    }));
    settle();
    window->contentItem()->forceActiveFocus();
  };

  const struct {
    const char* what;
    bool hidden;
    const char* peek;
    std::vector<const char*> reached;  // the columns Tab goes through; it goes through no other
  } rounds[] = {
      {"both docked", false, "", {"sidebar", "sidePanel"}},
      {"the sidebar revealed", true, "leading", {"floatingSidebar"}},
      {"the side panel revealed", true, "trailing", {"floatingPanel"}},
      {"both hidden", true, "", {}},
  };
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.what);
    arrange(round.hidden, round.peek);
    std::set<std::string> reached;
    QQuickItem* first = nullptr;
    for (int i = 0; i < 400; ++i) {
      key(Qt::Key_Tab);
      QQuickItem* focused = window->activeFocusItem();
      if (focused == first) break;
      if (first == nullptr) first = focused;
      for (const char* column : columns)
        if (inColumn(focused, column)) reached.insert(column);
    }
    EXPECT_EQ(reached, std::set<std::string>(round.reached.begin(), round.reached.end()));
  }

  const struct {
    const char* what;
    bool hidden;
    const char* peek;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* target;
    const char* column;  // where the target takes the keys; nullptr for nowhere
    SidebarMode page = SidebarMode::chats;  // the page the keys are pressed on
  } commands[] = {
      {"the Library place, docked", false, "", Qt::Key_I, Qt::ControlModifier, "tab-library", "sidebar"},
      {"the Library place, revealed", true, "leading", Qt::Key_I, Qt::ControlModifier, "tab-library", "floatingSidebar"},
      {"the Library place, hidden", true, "", Qt::Key_I, Qt::ControlModifier, "tab-library", nullptr},
      // The calendar page hides the sidebar; the Library's page, which the command opens, shows it.
      {"the Library place, from the calendar", false, "", Qt::Key_I, Qt::ControlModifier, "tab-library", "sidebar",
       SidebarMode::calendar},
      {"the to-do field, docked", false, "", Qt::Key_T, Qt::AltModifier | Qt::ControlModifier, "todoAddField", "sidePanel"},
      {"the to-do field, revealed", true, "trailing", Qt::Key_T, Qt::AltModifier | Qt::ControlModifier, "todoAddField",
       "floatingPanel"},
      {"the to-do field, hidden", true, "", Qt::Key_T, Qt::AltModifier | Qt::ControlModifier, "todoAddField", nullptr},
      // The notes page hides the side panel, which comes back over it for a new to-do.
      {"the to-do field, over the notes", false, "", Qt::Key_T, Qt::AltModifier | Qt::ControlModifier, "todoAddField",
       "sidePanel", SidebarMode::notes},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.what);
    arrange(command.hidden, command.peek);
    model->setSidebarMode(command.page);
    settle();
    window->contentItem()->forceActiveFocus();
    key(command.key, command.modifiers);
    settle();
    QQuickItem* focused = window->activeFocusItem();
    ASSERT_NE(focused, nullptr);
    if (command.column != nullptr) {
      EXPECT_TRUE(inColumn(focused, command.column)) << MainWindowTest::nameOf(focused).toStdString();
      EXPECT_EQ(focused, findIn(item(command.column), QString::fromLatin1(command.target)));
    }
    for (const char* column : columns) {
      if (command.column == nullptr || std::string_view(column) != command.column) {
        EXPECT_FALSE(inColumn(focused, column)) << column;
      }
    }
  }
}

TEST_F(MainWindowTest, EverySheetOpensFromItsTriggerAndEscapeWritesTheClosingBack) {
  struct Case {
    const char* sheet;
    std::function<void()> raise;
    std::function<bool()> stillSet;
  };
  const Uuid chat = Uuid::random();
  const Case cases[] = {
      {"help", [&] { model->sheets().open(HelpSheets::help); }, [&] { return model->sheets().isUp(HelpSheets::help); }},
      {"shortcuts", [&] { model->sheets().open(HelpSheets::shortcuts); }, [&] { return model->sheets().isUp(HelpSheets::shortcuts); }},
      {"onboarding", [&] { model->sheets().open(HelpSheets::onboarding); }, [&] { return model->sheets().isUp(HelpSheets::onboarding); }},
      {"agent", [&] { model->sheets().open(AgentSheets::agent); }, [&] { return model->sheets().isUp(AgentSheets::agent); }},
      {"indexHealth", [&] { model->sheets().open(LibrarySheets::indexHealth); }, [&] { return model->sheets().isUp(LibrarySheets::indexHealth); }},
      {"emailDraft", [&] { model->sheets().open(ChatSheets::emailDraft); }, [&] { return model->sheets().isUp(ChatSheets::emailDraft); }},
      {"revealHidden", [&] { key(Qt::Key_H, Qt::ShiftModifier | Qt::ControlModifier); },
       [&] { return model->lockSheet().has_value(); }},
      {"lockChat", [&] { model->setLockSheet(LockSheetKind::lock(chat)); }, [&] { return model->lockSheet().has_value(); }},
      {"removeLock", [&] { model->setLockSheet(LockSheetKind::removeLock(chat)); },
       [&] { return model->lockSheet().has_value(); }},
      {"importToWiki", [&] { documents().setImportSeed(ImportSeed{Uuid::random(), {}}); },
       [&] { return documents().importSeed().has_value(); }},
      {"createFile", [&] { documents().openCreateFile({}, std::nullopt); },
       [&] { return documents().fileSheet().has_value(); }},
      {"eventEdit", [&] { calendar().setEventDraft(CalendarEvent{}); }, [&] { return calendar().eventDraft().has_value(); }},
      {"kbJob", [&] { library().setKbJob(KBJobState::working()); }, [&] { return !library().kbJob().isIdle(); }},
      {"addWiki", [&] { model->openAddSection(); }, [&] { return model->sheets().isUp(LibrarySheets::addSection); }},
      {"attachmentPreview",
       [&] { model->chats().setPreviewedAttachment(Attachment::make(Uuid::random(), "notes.txt", "Notes.", false)); },
       [&] { return model->chats().previewedAttachment().has_value(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    const std::string name = std::string(c.sheet) + "Sheet";
    EXPECT_FALSE(sheetOpen(name.c_str()));
    c.raise();
    QObject* sheet = openedSheet(name.c_str());
    ASSERT_NE(sheet, nullptr);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !sheet->property("visible").toBool(); }));
    EXPECT_FALSE(c.stillSet());
  }
}

TEST_F(MainWindowTest, TheJobSheetHidesWithoutCancellingWhenAskedAndHelpKeysOpenTheirSheets) {
  library().setKbJob(KBJobState::working());
  QObject* sheet = openedSheet("kbJobSheet");
  ASSERT_NE(sheet, nullptr);
  library().setKbSheetVisible(false);
  ASSERT_TRUE(waitFor([&] { return !sheet->property("visible").toBool(); }));
  EXPECT_TRUE(library().kbJob().isWorking());
  library().setKbJob(KBJobState::idle());
  library().setKbSheetVisible(true);
  EXPECT_FALSE(sheet->property("opened").toBool());

  key(Qt::Key_Slash, Qt::ControlModifier);
  EXPECT_TRUE(model->sheets().isUp(HelpSheets::shortcuts));
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("shortcutsDone"));
  ASSERT_TRUE(waitFor([&] { return !model->sheets().isUp(HelpSheets::shortcuts); }));
}

TEST_F(MainWindowTest, TheChatConfirmationNamesTheChatAndCancelIsTheDefault) {
  const Uuid id = Uuid::random();
  model->chats().setPendingChatDeletion(ChatDeletion{id, "Trip plans", false});
  QObject* dialog = openedSheet("chatDeletion");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->property("title").toString(), "Delete “Trip plans”?");
  EXPECT_EQ(view->chatDeletionMessage(),
            "This removes the chat from this computer and can’t be undone. Anything you already saved from it to "
            "your Library stays in the Library.");
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("chatDeletionCancel"));
  EXPECT_FALSE(model->chats().pendingChatDeletion());
  ASSERT_TRUE(waitFor([&] { return !dialog->property("visible").toBool(); }));

  model->chats().setPendingChatDeletion(ChatDeletion{id, "Anything", true});
  ASSERT_TRUE(waitFor([&] { return dialog->property("opened").toBool(); }));
  EXPECT_EQ(view->chatDeletionTitle(), "Delete this locked chat?");
  EXPECT_EQ(view->chatDeletionMessage(),
            "This removes the chat from this computer and can’t be undone. The password and the recovery code "
            "can’t bring it back.");
  key(Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return !model->chats().pendingChatDeletion(); }));
}

TEST_F(MainWindowTest, TheSectionConfirmationCountsPagesAndChecksTheFolderAgainOnConfirm) {
  const Uuid section = Uuid::random();
  const fs::path folder = dir / "Recipes";
  fs::create_directories(folder);
  library().setPendingWikiDeletion(WikiDeletion{section, "Recipes", folder.string(), 1});
  QObject* dialog = openedSheet("wikiDeletion");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->property("title").toString(), "Delete the “Recipes” section?");
  EXPECT_EQ(view->wikiDeletionMessage(), QString::fromStdString("This moves the folder " + folder.string() +
                                                                 " and its 1 page to the Trash. You can put it back "
                                                                 "from there. Your chats are not deleted."));
  library().setPendingWikiDeletion(WikiDeletion{section, "Recipes", folder.string(), 0});
  EXPECT_TRUE(view->wikiDeletionMessage().contains(" and its 0 pages to the Trash."));
  // Enter never deletes: the destructive button is not the default.
  key(Qt::Key_Return);
  key(Qt::Key_Enter);
  QTest::qWait(50);
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_FALSE(model->notices().library());
  library().setPendingWikiDeletion(WikiDeletion{section, "Recipes", folder.string(), 1});
  ASSERT_TRUE(waitFor([&] { return dialog->property("opened").toBool(); }));

  // The folder went away while the dialog stood: nothing is moved, and the user is told.
  library().setScopedURLs({{section, folder}});
  fs::rename(folder, dir / "Elsewhere");
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("wikiDeletionConfirm"));
  EXPECT_FALSE(library().pendingWikiDeletion());
  ASSERT_TRUE(waitFor([&] { return model->notices().error().has_value(); }));
  EXPECT_EQ(model->notices().error()->rfind("Couldn’t move the “Recipes” folder to the Trash: ", 0), 0u);
  EXPECT_TRUE(fs::exists(dir / "Elsewhere"));

  // A folder still in place goes to the Trash and the section leaves the lists.
  fs::rename(dir / "Elsewhere", folder);
  library().setScopedURLs({{section, folder}});
  library().setPendingWikiDeletion(WikiDeletion{section, "Recipes", folder.string(), 2});
  ASSERT_TRUE(waitFor([&] { return dialog->property("opened").toBool(); }));
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("wikiDeletionConfirm"));
  ASSERT_TRUE(waitFor([&] { return !fs::exists(folder); }));
  ASSERT_TRUE(waitFor([&] { return model->notices().library().has_value(); }));
  EXPECT_TRUE(fs::is_directory(dir / "data/Trash/files/Recipes"));
  EXPECT_TRUE(library().scopedURLs().empty());
  EXPECT_EQ(*model->notices().library(),
            "Moved the “Recipes” section to the Trash. To get it back, open the Trash, choose Put Back, then Add a "
            "section and pick that folder.");
}

TEST_F(MainWindowTest, TheWindowTakesTheChosenFamilyAndAppearance) {
  model->preferences().setAppearance(AppearanceChoice::lightEditorial);
  model->preferences().setThemeFamily(ThemeFamily::gothic);
  EXPECT_EQ(window->color(), QColor(0xEF, 0xE6, 0xD8));
  model->preferences().setAppearance(AppearanceChoice::darkMinimal);
  EXPECT_EQ(window->color(), QColor(0x12, 0x10, 0x14));
  model->preferences().setThemeFamily(ThemeFamily::terminal);
  EXPECT_EQ(window->color(), QColor(0x0B, 0x0E, 0x0B));
}

}  // namespace

namespace {

TEST_F(MainWindowTest, TheChatsPlaceShowsALockedChatOnlyWhileItIsNotLoaded) {
  EXPECT_EQ(view->page(), "chats");
  const Uuid locked = Uuid::random();
  model->setSelectedID(Uuid::random());  // neither loaded nor locked
  EXPECT_EQ(view->page(), "chats");
  locks().setLockedHeaders({{locked, LockedChatHeader{locked, {}, false}}});
  model->setSelectedID(locked);
  EXPECT_EQ(view->page(), "lockedChat");
  EXPECT_TRUE(waitFor([&] { return item("lockedChatPage") != nullptr; }));
  Conversation chat = Conversation::started(false, false);
  chat.id = locked;
  model->chats().setConversations({chat});  // unlocked: the loaded chat wins over its header
  EXPECT_EQ(view->page(), "chats");
  model->setSidebarMode(SidebarMode::notes);
  EXPECT_EQ(view->page(), "notes");
}

TEST_F(MainWindowTest, ThePreviewShowsAPdfOrItsTextAndReturnClosesIt) {
  const fs::path pdf = fs::path(ORVIK_FIXTURES_DIR) / "documents" / "letter.pdf";
  Attachment letter = Attachment::make(Uuid::random(), "Letter.PDF", "Dear Ada,", true);
  letter.bookmark = bytesOf(pdf.string());
  model->chats().setPreviewedAttachment(letter);
  QObject* sheet = openedSheet("attachmentPreviewSheet");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(item("attachmentPreviewName")->property("text").toString(), "Letter.PDF");
  ASSERT_TRUE(waitFor([&] { return item("attachmentPreviewPdf")->isVisible(); }));
  // QtPdf draws pages on a thread of its own that must not outlive the test's window.
  const auto drawn = [&] {
    return waitFor([&] { return item("attachmentPreviewPdf")->property("currentPageRenderingStatus").toInt() == 1; });
  };
  EXPECT_TRUE(drawn());
  EXPECT_TRUE(item("attachmentPreviewPicker")->isVisible());
  EXPECT_FALSE(item("attachmentPreviewText")->isVisible());
  EXPECT_TRUE(item("attachmentPreviewTruncated")->isVisible());
  EXPECT_EQ(item("attachmentPreviewTruncated")->property("text").toString(),
            "This document is long, so Orvik kept only the start.");

  QMetaObject::invokeMethod(find("attachmentPreviewReadText"), "clicked");
  ASSERT_TRUE(waitFor([&] { return item("attachmentPreviewText")->isVisible(); }));
  EXPECT_FALSE(item("attachmentPreviewPdf")->isVisible());
  QMetaObject::invokeMethod(find("attachmentPreviewOriginal"), "clicked");
  ASSERT_TRUE(waitFor([&] { return item("attachmentPreviewPdf")->isVisible(); }));
  EXPECT_TRUE(drawn());

  key(Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return !model->chats().previewedAttachment(); }));
  ASSERT_TRUE(waitFor([&] { return !sheet->property("visible").toBool(); }));

  // A document of another kind shows its text and no picker.
  model->chats().setPreviewedAttachment(Attachment::make(Uuid::random(), "notes.docx", "Notes.", false));
  ASSERT_TRUE(waitFor([&] { return sheet->property("opened").toBool(); }));
  ASSERT_TRUE(waitFor([&] { return item("attachmentPreviewText")->isVisible(); }));
  EXPECT_FALSE(item("attachmentPreviewPicker")->isVisible());
  EXPECT_FALSE(item("attachmentPreviewTruncated")->isVisible());
  EXPECT_TRUE(item("attachmentPreviewSave")->isVisible());
  // The letter stays in the page view's document behind the text: emptying it would take its file away from
  // under pages QtPdf may still be drawing.
  const QObject* document = item("attachmentPreviewPdf")->property("document").value<QObject*>();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->property("source").toUrl(), QUrl::fromLocalFile(QString::fromStdString(pdf.string())));
  QMetaObject::invokeMethod(find("attachmentPreviewDone"), "clicked");
  EXPECT_TRUE(waitFor([&] { return !model->chats().previewedAttachment(); }));
}

}  // namespace

}  // namespace main_window_tests
