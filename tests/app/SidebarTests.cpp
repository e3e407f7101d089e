/*
 * Drives the sidebar inside the real main window with mouse and key events, and also by calling
 * SidebarRows directly. Tests put chats, sections, pages and settings into the application's
 * model, then check the rows, the items drawn for them and what the model was told in return. Rows
 * can be read right after a change, but their items are made when the list lays itself out, so
 * item lookups usually wait. The last two tests use the same window to send keys to a
 * ShortcutRecorder.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "MainWindowFixture.hpp"
#include "Navigation/TabOrder.hpp"
#include "Settings/ShortcutRecorder.hpp"
#include "Sidebar/SidebarRows.hpp"

namespace sidebar_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::MainWindowTest;

namespace fs = std::filesystem;

namespace {

// Handles events while it waits and returns as soon as the condition holds; after three seconds
// without success it gives false.
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 3000); }

PageSummary page(const std::string& path, const std::string& title) {
  return PageSummary{PageID::fromPath(path), title, {}};
}

// The id is new on each call, so row keys that contain it are built from the returned section.
Workspace section(const std::string& name) {
  Workspace w;
  w.id = Uuid::random();
  w.name = name;
  return w;
}

// The item named `name` in the item tree below `root` (list view rows have no QObject parent).
QQuickItem* findItem(QQuickItem* root, const QString& name) {
  // The search goes depth first, starts with the root itself and stops at the first match. Where a
  // name occurs more than once, the root passed in decides which item is found.
  if (root == nullptr) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

// The main window with the docked sidebar's rows at hand. Every test runs the rows under the model tester,
// which fails the test at the first inconsistent signal or index.
class SidebarTest : public MainWindowTest {
 protected:
  // Both pointers are looked up in SetUp and not owned here; they are of use only while the
  // fixture's window exists.
  SidebarRows* rows = nullptr;
  QQuickItem* sidebar = nullptr;
  std::unique_ptr<QAbstractItemModelTester> tester;

  void SetUp() override {
    MainWindowTest::SetUp();
    sidebar = item("sidebar");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use `sidebar`
    // and `rows` without checking them again.
    ASSERT_NE(sidebar, nullptr);
    rows = sidebar->findChild<SidebarRows*>("sidebarRows");
    ASSERT_NE(rows, nullptr);
    tester = std::make_unique<QAbstractItemModelTester>(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  void TearDown() override {
    // The tester goes first, so it no longer watches the rows while the window is taken down.
    tester.reset();
    MainWindowTest::TearDown();
  }

  // An item of the docked sidebar (the floating one has items of the same names).
  QQuickItem* inSidebar(const QString& name) const { return findItem(sidebar, name); }
  // An item of an open menu.
  QQuickItem* inMenu(const QString& name) const { return findItem(window->contentItem(), name); }
  QPoint centre(QQuickItem* target) const {
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
  }
  // The item is looked up again on each try, because the list may not have made it yet. The
  // assertion leaves only this helper when it fails: the calling test is marked as failed but
  // carries on with its next line.
  void click(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
    QQuickItem* target = nullptr;
    ASSERT_TRUE(waitFor([&] { return (target = inSidebar(name)) && target->isVisible(); })) << name.toStdString();
    QTest::mouseClick(window, button, {}, centre(target));
  }
  QStringList kinds() const {
    QStringList out;
    for (const SidebarRow& row : rows->rows()) out << QString::fromStdString(row.key);
    return out;
  }
  // Null if no row has the key. The pointer leads into the current row list, so a row is looked up
  // again after a change instead of being kept.
  const SidebarRow* row(const std::string& key) const {
    for (const SidebarRow& r : rows->rows())
      if (r.key == key) return &r;
    return nullptr;
  }
};

TEST_F(SidebarTest, ListsThePlacesInTheUsersOrder) {
  const auto visible = model->visibleTabs();
  // With nothing unfolded the places are the only rows. The sizes must match before the loop,
  // which uses one index for both lists.
  ASSERT_EQ(rows->rows().size(), visible.size());
  for (std::size_t i = 0; i < visible.size(); ++i)
    EXPECT_EQ(rows->rows()[i].target, rawValue(visible[i]));
  EXPECT_EQ(rows->rows().front().title, "Search");
  EXPECT_EQ(rows->rows().front().hint, "Ctrl+K");
  // The kind role carries the enum the delegates are chosen by.
  const QVariant kind = rows->data(rows->index(0), rows->roleNames().key("kind"));
  // The stored type is compared as well as the value, since a plain integer with the same number
  // could be converted to the enum and pass the second check alone.
  EXPECT_EQ(kind.metaType(), QMetaType::fromType<SidebarRow::Kind>());
  EXPECT_EQ(kind.value<SidebarRow::Kind>(), SidebarRow::Kind::Place);
}

TEST_F(SidebarTest, ArrowKeysMoveTheFocusAmongThePlacesWithoutWrappingAndOpenNothing) {
  // Starting in notes makes an arrow key that opened a place show up as a changed mode further
  // down.
  model->setSidebarMode(SidebarMode::notes);
  rows->setFocusedTab("search");
  ASSERT_TRUE(waitFor([&] { return inSidebar("tab-search")->hasActiveFocus(); }));
  key(Qt::Key_Up);
  EXPECT_EQ(rows->focusedTab(), "search");
  key(Qt::Key_Down);
  EXPECT_EQ(rows->focusedTab(), "orvikAI");
  EXPECT_TRUE(inSidebar("tab-orvikAI")->hasActiveFocus());
  // Repeated presses have to come to rest on the last place, library; wrapping would send the
  // focus round again from search.
  for (int i = 0; i < 10; ++i) key(Qt::Key_Down);
  EXPECT_EQ(rows->focusedTab(), "library");
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  EXPECT_FALSE(rows->isExpanded(SidebarTab::library));

  // Return opens the focused place and unfolds its section.
  key(Qt::Key_Return);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
  EXPECT_TRUE(rows->isExpanded(SidebarTab::library));

  // A place that is not shown moves nothing.
  rows->moveFocus("mail", 1);
  model->preferences().setHiddenTabs({SidebarTab::mail});
  rows->setFocusedTab("rss");
  // One step forward from rss lands on notes. The next call starts from mail, which is hidden by
  // now, so the focus has to stay on notes.
  rows->moveFocus("rss", 1);
  EXPECT_EQ(rows->focusedTab(), "notes");
  rows->moveFocus("mail", -1);
  EXPECT_EQ(rows->focusedTab(), "notes");
}

TEST_F(SidebarTest, APlaceHiddenFromItsContextMenuLeavesTheListAndIsStored) {
  click("tab-mail", Qt::RightButton);
  QQuickItem* hide = nullptr;
  // Waiting for a width matters because centre() is worked out from the size: for an item not yet
  // laid out the click would land on its edge.
  ASSERT_TRUE(waitFor([&] { return (hide = inMenu("hidePlace")) &&
                                   hide->isVisible() && hide->width() > 0; }));
  EXPECT_EQ(hide->property("text").toString(), "Hide Mail");
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(hide));
  ASSERT_TRUE(waitFor([&] { return model->preferences().hiddenTabs().contains(SidebarTab::mail); }));
  // Reads the stored value itself, past the Preferences object, to show that the change was
  // written and in what form.
  EXPECT_EQ(model->defaults->readStringArray("hiddenTabs"), std::vector<std::string>{"mail"});
  EXPECT_EQ(row("place:mail"), nullptr);
  ASSERT_TRUE(waitFor([&] { return inSidebar("tab-mail") == nullptr; }));

  // Hiding the assistant's place takes its chat list along.
  rows->toggleExpanded("orvikAI");
  // There are no chats here, so the unfolded place holds a placeholder row, which stands in for
  // the chat list when the place is hidden.
  ASSERT_NE(row("noChats"), nullptr);
  rows->hidePlace("orvikAI");
  EXPECT_EQ(row("noChats"), nullptr);
}

TEST_F(SidebarTest, DroppingAPlaceOnAnotherMovesItAndOtherDropsAreRefused) {
  // Dropping "mail" on "search" in the default order puts Mail just before Search.
  QQuickItem* mail = nullptr;
  ASSERT_TRUE(waitFor([&] { return (mail = inSidebar("tab-mail")) != nullptr; }));
  const QPoint from = centre(mail), to = centre(inSidebar("tab-search"));
  // The pointer travels in twelve steps because a drag begins only after a pressed pointer has
  // moved some distance. With the target 60 above the start, step 1 is 5 up, step 6 is 30 up, and
  // step 12 is exactly on the target.
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 12; ++step)
    QTest::mouseMove(window, from + (to - from) * step / 12, 10);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  ASSERT_TRUE(waitFor([&] { return model->preferences().tabOrder().front() == SidebarTab::mail; }));
  EXPECT_EQ(model->preferences().tabOrder()[1], SidebarTab::search);
  EXPECT_EQ(rows->rows().front().target, "mail");

  const auto before = model->preferences().tabOrder();
  // Three kinds of payload are refused: a well-formed drag of another kind, text that is no
  // payload at all, and an object with a kind but nothing else. None may touch the order.
  EXPECT_FALSE(rows->dropOnPlace(QString::fromStdString(TabDrag{"context", "To-do"}.payload()), "notes"));
  EXPECT_FALSE(rows->dropOnPlace("not a drag", "notes"));
  EXPECT_FALSE(rows->dropOnPlace(QStringLiteral(R"({"kind":"sidebar"})"), "notes"));
  EXPECT_EQ(model->preferences().tabOrder(), before);
  EXPECT_TRUE(rows->dropOnPlace(rows->dragPayload("notes"), "search"));
  // The order began with mail, search. Dropping notes on search puts it just before, giving mail,
  // notes, search, so notes is at index 1.
  EXPECT_EQ(model->preferences().tabOrder()[1], SidebarTab::notes);
}

TEST_F(SidebarTest, ChatRowsAreReachedWithTabAndWorkedWithTheKeyboard) {
  Conversation first = Conversation::started(false, false), second = Conversation::started(false, false);
  first.title = "Garden plan";
  second.title = "Bee notes";
  model->chats().setConversations({first, second});
  click("chevron-orvikAI");
  const QString secondRow = "chat-" + QString::fromStdString(second.id.string());
  // The unfolded rows are made when the list next lays itself out, which a loaded machine may not have
  // reached before the first Tab.
  ASSERT_TRUE(waitFor([&] {
    QQuickItem* made = inSidebar(secondRow);
    return made != nullptr && made->isVisible();
  }));
  QQuickItem* place = inMenu("tab-orvikAI");
  ASSERT_NE(place, nullptr);
  place->forceActiveFocus(Qt::TabFocusReason);
  // Stops as soon as the row has the focus. The limit of 20 keeps the loop from running forever if
  // Tab never gets there, and the assertion after it then reports where the focus ended.
  for (int i = 0; i < 20 && window->activeFocusItem()->objectName() != secondRow; ++i) key(Qt::Key_Tab);
  ASSERT_EQ(window->activeFocusItem()->objectName(), secondRow);
  // The Menu key opens the row's menu, as a right click does; Return opens the chat.
  key(Qt::Key_Menu);
  ASSERT_TRUE(waitFor([&] { return inMenu("deleteChat") && inMenu("deleteChat")->isVisible(); }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !inMenu("deleteChat") || !inMenu("deleteChat")->isVisible(); }));
  // Return goes to whichever item has the focus, so the row is given it if closing the menu has
  // not already done so. The expression works as an if statement, with void() as the branch that
  // does nothing.
  window->activeFocusItem()->objectName() == secondRow ? void() : inMenu(secondRow)->forceActiveFocus();
  key(Qt::Key_Return);
  EXPECT_EQ(model->selectedID(), second.id);
}

TEST_F(SidebarTest, AClickOnAChatShowsItOnTheChatsPage) {
  // The second chat is started with both flags set, so its row has to carry the incognito and the
  // private marker.
  Conversation first = Conversation::started(false, false), second = Conversation::started(true, true);
  first.title = "Garden plan";
  second.title = "Secret";
  model->chats().setConversations({first, second});
  model->setSidebarMode(SidebarMode::browser);

  click("chevron-orvikAI");
  // The chevron only unfolds the list. The browser stays open until a chat itself is clicked.
  EXPECT_EQ(model->sidebarMode(), SidebarMode::browser);
  ASSERT_NE(row("chat:" + second.id.string()), nullptr);
  EXPECT_TRUE(row("chat:" + second.id.string())->incognitoMarker);
  EXPECT_TRUE(row("chat:" + second.id.string())->privateMarker);

  click("chat-" + QString::fromStdString(first.id.string()));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->selectedID(), first.id);
  EXPECT_TRUE(row("chat:" + first.id.string())->active);

  // Its context menu only asks to confirm the deletion.
  click("chat-" + QString::fromStdString(second.id.string()), Qt::RightButton);
  QQuickItem* remove = nullptr;
  ASSERT_TRUE(waitFor([&] {
    remove = inMenu("deleteChat");
    return remove && remove->isVisible() && remove->width() > 0;
  }));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(remove));
  ASSERT_TRUE(waitFor([&] { return model->chats().pendingChatDeletion().has_value(); }));
  EXPECT_EQ(model->chats().pendingChatDeletion()->id, second.id);
  // Both chats are still listed: the menu entry records which deletion is pending and removes
  // nothing.
  EXPECT_EQ(model->chats().conversations().size(), 2u);
}

TEST_F(SidebarTest, AClickOnAPageSelectsItAndLeavesThePageShowing) {
  const Workspace notes = section("Notes"), work = section("Work");
  // Both sections get a page with the id "garden", so the highlight check at the end can tell a
  // comparison of section and page from one of the page id alone.
  library().setWorkspaces({notes, work});
  library().setAllWikiPages({{notes.id, {page("garden", "Garden"), page("projects/beta", "Beta")}},
                          {work.id, {page("garden", "Garden at work")}}});
  model->setSidebarMode(SidebarMode::chats);
  click("chevron-library");
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  // The sections are listed while their folders are still being opened: none is the first.
  EXPECT_EQ(row("addSection")->title, "Add a section");
  // This is a copy, since the next call empties the list it was taken from; the sections are put
  // back for the clicks that follow.
  const auto listed = library().workspaces();
  library().setWorkspaces({});
  EXPECT_EQ(row("addSection")->title, "Add your first section");
  library().setWorkspaces(listed);

  click("folder-PROJECTS");
  // The item is named after the displayed title in capitals, while the fold is stored under the
  // section's id and the folder's path. Two sections with a folder of the same name therefore fold
  // separately.
  const auto folderKey = "folder-" + notes.id.string() + "-folder:projects";
  EXPECT_TRUE(rows->collapsed().contains(folderKey));
  // Unfolds the folder again, because the page inside it has no row to click while it is folded.
  click("folder-PROJECTS");
  click("page-projects/beta");
  ASSERT_TRUE(library().selectedPage().has_value());
  EXPECT_EQ(*library().selectedPage(), (PageRef{notes.id, PageID::fromPath("projects/beta")}));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);

  // The same page id in another section is not highlighted.
  library().setSelectedPage(PageRef{notes.id, PageID::fromPath("garden")});
  EXPECT_TRUE(row("page-" + notes.id.string() + "-garden")->active);
  EXPECT_FALSE(row("page-" + work.id.string() + "-garden")->active);
}

TEST_F(SidebarTest, FoldsLastAcrossRefreshesAndRevealingShowsEverySectionsTopLevel) {
  const Workspace notes = section("Notes");
  // The pages are on disk too, so the refresh that entering the Library place starts finds the same lists.
  const fs::path folder = dir / "Notes";
  for (const char* path : {"projects/beta/plan", "projects/beta/later", "projects/alpha", "top"}) {
    fs::create_directories((folder / path).parent_path());
    std::ofstream(folder / (std::string(path) + ".md")) << "Text.";
  }
  library().setKbs({{notes.id, std::make_shared<KnowledgeBase>(folder)}});
  library().setWorkspaces({notes});
  // "projects/beta/later" is on disk but left out of this list, so adding it further down plays
  // the part of a refresh that finds a new page.
  const std::vector<PageSummary> pages{page("projects/beta/plan", "Plan"), page("projects/alpha", "Alpha"),
                                       page("top", "Top")};
  library().setAllWikiPages({{notes.id, pages}});
  rows->toggleExpanded("library");
  const std::string id = notes.id.string();
  const std::string projects = "folder-" + id + "-folder:projects", beta = "folder-" + id + "-folder:projects/beta";
  ASSERT_NE(row(beta), nullptr);
  EXPECT_EQ(row(projects)->count, 2);
  EXPECT_EQ(row(beta)->depth, 1);

  rows->toggleFold(QString::fromStdString(beta));
  EXPECT_EQ(row("page-" + id + "-projects/beta/plan"), nullptr);
  // A refresh brings new page lists; the fold stays.
  auto more = pages;
  more.push_back(page("projects/beta/later", "Later"));
  library().setAllWikiPages({{notes.id, more}});
  EXPECT_FALSE(row(beta)->open);
  // The count follows the new list even while the folder is folded: plan and later make 2, though
  // neither has a row.
  EXPECT_EQ(row(beta)->count, 2);
  // Folding and showing the section again keeps the folders as they were.
  rows->toggleFold(QString::fromStdString("ws-" + id));
  // Folding the section removes its folder rows but not their own fold state, so unfolding it
  // brings projects back open and beta back folded.
  EXPECT_EQ(row(projects), nullptr);
  rows->toggleFold(QString::fromStdString("ws-" + id));
  EXPECT_TRUE(row(projects)->open);
  EXPECT_FALSE(row(beta)->open);

  // Revealing unfolds every section and folds every folder, and focuses the Library place.
  rows->toggleFold(QString::fromStdString("ws-" + id));
  // The section is folded and another page is showing, so the shortcut has to unfold the one and
  // leave the other.
  model->setSidebarMode(SidebarMode::chats);
  key(Qt::Key_I, Qt::ControlModifier);
  // Entering the Library starts a refresh that replaces the page lists. The rows are checked only
  // once it is done, so they cannot change in between.
  ASSERT_TRUE(waitFor([&] { return library().refreshesRunning() == 0; }));
  ASSERT_NE(row(projects), nullptr);
  EXPECT_FALSE(row(projects)->open);
  // beta has no row at all now, because the folder around it is folded.
  EXPECT_EQ(row(beta), nullptr);
  EXPECT_EQ(rows->focusedTab(), "library");

  // Another sidebar starts with nothing folded or unfolded.
  SidebarRows fresh;
  QAbstractItemModelTester freshTester(&fresh, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Both row lists share one SidebarState, so the empty result shows that folds belong to the
  // SidebarRows object and not to the state.
  fresh.setModel(&app->sidebar());
  EXPECT_TRUE(fresh.collapsed().empty());
  EXPECT_FALSE(fresh.isExpanded(SidebarTab::library));
}

// Revealed in a window of the default size, the smallest size and a large one, the Library tree shows its
// section with its first pages above the compact calendar, which gives way in a short window.
TEST_F(SidebarTest, RevealingTheLibraryShowsItsSectionAboveTheCalendarAtEverySize) {
  const Workspace notes = section("Notes");
  // The pages are on disk too, so the refresh that entering the Library place starts finds the same lists.
  const fs::path folder = dir / "Notes";
  fs::create_directories(folder);
  std::vector<PageSummary> pages;
  for (int i = 0; i < 30; ++i) {
    const std::string name = "topic-" + std::to_string(i), title = "Topic " + std::to_string(i);
    // Writes the same titles as the list in memory, so the refresh leaves the rows as they were.
    std::ofstream(folder / (name + ".md")) << "# " << title << "\n\nText.\n";
    pages.push_back(page(name, title));
  }
  library().setWorkspaces({notes});
  library().setKbs({{notes.id, std::make_shared<KnowledgeBase>(folder)}});
  library().setAllWikiPages({{notes.id, pages}});
  QQuickItem* places = inSidebar("places");
  QQuickItem* calendar = inSidebar("sidebarCalendarFrame");
  ASSERT_NE(places, nullptr);
  ASSERT_NE(calendar, nullptr);
  for (const QSize size : {QSize(1100, 720), QSize(900, 580), QSize(1440, 900)}) {
    window->resize(size);
    model->open(SidebarTab::library);
    // Shown means inside the list's frame, which ends where the calendar begins.
    const auto shown = [&](const QString& name) {
      QQuickItem* found = inSidebar(name);
      if (!found || !found->isVisible()) return false;
      // Row positions are converted to the list's own coordinates, where the frame runs from 0 to
      // its height. In a frame 200 high, a row from 180 to 208 counts as not shown, even though
      // its item is visible.
      const QRectF at = found->mapRectToItem(places, QRectF(0, 0, found->width(), found->height()));
      return at.top() >= 0 && at.bottom() <= places->height();
    };
    EXPECT_TRUE(waitFor([&] { return shown("section-Notes") && shown("page-topic-0") && shown("page-topic-1"); }))
        << size.width() << "x" << size.height();
    // The list keeps a height of at least 140 at each of the three sizes, while the calendar may
    // shrink to nothing.
    EXPECT_GE(places->height(), 5 * 28.0) << size.width() << "x" << size.height();
    EXPECT_GE(calendar->height(), 0.0);
    // The list has to end where the calendar begins; half a unit is allowed for fractional
    // positions.
    EXPECT_LE(places->y() + places->height(), calendar->y() + 0.5);
  }
}

// With the chats unfolded, at the default size and the smallest, the arrow keys reach every place, each
// scrolled into the list's frame above the compact calendar.
TEST_F(SidebarTest, TheKeysReachEveryPlaceAboveTheCalendarWithTheChatsUnfolded) {
  // The calendar is switched on and put on the left explicitly, so that it takes its share of the
  // sidebar's height whatever the defaults are.
  model->preferences().setShowCalendar(true);
  model->preferences().setCalendarSide(CalendarSide::left);
  std::vector<Conversation> chats;
  for (int i = 0; i < 8; ++i) {
    chats.push_back(Conversation::started(false, false));
    chats.back().title = "Chat " + std::to_string(i);
  }
  model->chats().setConversations(chats);
  // Toggling works both ways, so calling it on an unfolded place would fold the chats away.
  if (!rows->isExpanded(SidebarTab::orvikAI)) rows->toggleExpanded("orvikAI");
  QQuickItem* places = inSidebar("places");
  ASSERT_NE(places, nullptr);
  const auto visible = model->visibleTabs();
  for (const QSize size : {QSize(1100, 720), QSize(900, 580)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    window->resize(size);
    settle();
    // Focus starts on the first place. Each pass waits until its place has the focus and lies
    // inside the frame, and only then presses Down for the next, so a late scroll cannot put keys
    // and expectations out of step.
    rows->setFocusedTab(QString::fromStdString(std::string(rawValue(visible.front()))));
    for (const SidebarTab tab : visible) {
      const QString name = QStringLiteral("tab-") + QString::fromStdString(std::string(rawValue(tab)));
      // Shown means inside the list's frame, which ends where the calendar begins. Given longer than most
      // waits: with many test programs at once, the scroll after each key can come late.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            QQuickItem* row = inSidebar(name);
            if (!row || !row->hasActiveFocus()) return false;
            const QRectF at = row->mapRectToItem(places, QRectF(0, 0, row->width(), row->height()));
            return at.top() >= -0.5 && at.bottom() <= places->height() + 0.5;
          },
          10000))
          << name.toStdString();
      key(Qt::Key_Down);
    }
  }
}

TEST_F(SidebarTest, NamesTheFilesItDoesNotShowEvenInAFoldedSection) {
  const Workspace notes = section("Notes");
  library().setWorkspaces({notes});
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("Bad Name " + std::to_string(i) + ".md");
  library().setHiddenFiles({{notes.id, {"My Notes.md"}}});
  rows->toggleExpanded("library");
  const std::string key = "notice-" + notes.id.string();
  ASSERT_NE(row(key), nullptr);
  EXPECT_EQ(row(key)->title, "1 file not shown");
  EXPECT_EQ(row(key)->detail,
            "Folder and file names in your Library must use lowercase letters, numbers and dashes. For example "
            "“My Notes.md”. Your files are safe; rename them in the file manager to show them.");
  // The section has no pages either, so it shows a placeholder row in addition to the notice.
  EXPECT_NE(row("noPages-" + notes.id.string()), nullptr);

  library().setHiddenFiles({{notes.id, twelve}});
  rows->toggleFold(QString::fromStdString("ws-" + notes.id.string()));
  EXPECT_EQ(row(key)->title, "12 files not shown");
  // Twelve files give a help text of ten lines, so the text does not simply grow by a line for
  // each file.
  EXPECT_EQ(QString::fromStdString(row(key)->help).split('\n').size(), 10);
  // Folding the section took the placeholder away, while the notice above is still found: it is
  // the row that outlasts the fold.
  EXPECT_EQ(row("noPages-" + notes.id.string()), nullptr);
  QQuickItem* notice = nullptr;
  ASSERT_TRUE(waitFor([&] { return (notice = inSidebar(QString::fromStdString("filesNotShown-" + notes.id.string()))); }));
  EXPECT_EQ(findItem(notice, "filesNotShownTitle")->property("text").toString(), "12 files not shown");
}

// Pages that change while the Library place is folded show as they are once it is unfolded, by its chevron
// or by revealing the Library (which folds every folder).
TEST_F(SidebarTest, UnfoldingTheLibraryShowsThePagesOfTheLastRefreshWhileFolded) {
  const Workspace notes = section("Notes");
  library().setWorkspaces({notes});
  const std::string id = notes.id.string();
  // Collects the keys of the rows that depend on the page lists, in display order, and leaves out
  // places, sections and notices.
  const auto pageRows = [&] {
    std::vector<std::string> out;
    for (const SidebarRow& r : rows->rows())
      if (r.kind == SidebarRow::Kind::Page || r.kind == SidebarRow::Kind::Folder || r.kind == SidebarRow::Kind::NoPages)
        out.push_back(r.key);
    return out;
  };
  const std::string garden = "page-" + id + "-garden", beta = "page-" + id + "-projects/beta";
  const std::string projects = "folder-" + id + "-folder:projects", none = "noPages-" + id;
  // `before` is listed while the Library is unfolded, `whileFolded` replaces it during the fold,
  // and `shown` holds the row keys expected afterwards, with folders ahead of loose pages.
  struct Case {
    const char* name;
    std::vector<PageSummary> before, whileFolded;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases{
      {"a page added", {page("garden", "Garden")}, {page("garden", "Garden"), page("projects/beta", "Beta")},
       {projects, beta, garden}},
      {"a page removed", {page("garden", "Garden"), page("projects/beta", "Beta")}, {page("garden", "Garden")},
       {garden}},
      {"every page gone", {page("garden", "Garden")}, {}, {none}},
      {"the first pages", {}, {page("projects/beta", "Beta")}, {projects, beta}},
  };
  // The chevron has to come first. Revealing leaves the projects folder folded, and folds last
  // across refreshes, so chevron cases run after it would not find the beta page.
  const std::vector<std::pair<const char*, std::function<void()>>> unfolds{
      {"the chevron", [&] { rows->toggleExpanded("library"); }},
      {"revealing it", [&] { rows->revealLibrary(); }},
  };
  for (const auto& [how, unfold] : unfolds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", unfolded by " + how);
      library().setAllWikiPages({{notes.id, c.before}});
      // Unfolds first if needed and then folds, so the rows of `before` have really been listed
      // and could wrongly come back.
      if (!rows->isExpanded(SidebarTab::library)) rows->toggleExpanded("library");
      rows->toggleExpanded("library");
      ASSERT_FALSE(rows->isExpanded(SidebarTab::library));
      EXPECT_TRUE(pageRows().empty());
      library().setAllWikiPages({{notes.id, c.whileFolded}});
      unfold();
      ASSERT_TRUE(rows->isExpanded(SidebarTab::library));
      // Revealing folds every folder.
      std::vector<std::string> shown = c.shown;
      // With its folder folded the beta page has no row: projects, beta, garden becomes projects,
      // garden. Cases without beta are left unchanged.
      if (std::string(how) == "revealing it") std::erase(shown, beta);
      EXPECT_EQ(pageRows(), shown);
    }
  }
}

TEST_F(SidebarTest, UpdatesTheListByRowsNotByResets) {
  QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<Conversation> chats;
  for (int i = 0; i < 50; ++i) chats.push_back(Conversation::started(false, false));
  model->chats().setConversations(chats);
  rows->toggleExpanded("orvikAI");
  // The spies start after the unfolding, so the rows it inserted are not counted.
  QSignalSpy reset(rows, &QAbstractItemModel::modelReset), inserted(rows, &QAbstractItemModel::rowsInserted),
      removed(rows, &QAbstractItemModel::rowsRemoved), changed(rows, &QAbstractItemModel::dataChanged);

  model->setSelectedID(chats[10].id);
  EXPECT_EQ(inserted.count() + removed.count(), 0);
  ASSERT_EQ(changed.count(), 1);
  // The first two arguments of dataChanged are the corners of the changed range. Equal rows mean
  // that one row was repainted and not the whole list.
  EXPECT_EQ(changed[0][0].toModelIndex().row(), changed[0][1].toModelIndex().row());

  model->chats().modifyConversations([](auto& list) { list.insert(list.begin(), Conversation::started(false, false)); });
  ASSERT_EQ(inserted.count(), 1);
  // Arguments 1 and 2 of rowsInserted are the first and last new row. Their being equal shows that
  // one row was added at the front and the 50 chats after it were not inserted anew.
  EXPECT_EQ(inserted[0][1].toInt(), inserted[0][2].toInt());
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(reset.count(), 0);
}

// "Hide again" under the revealed hidden chats takes them out of the list.
TEST_F(SidebarTest, HideAgainTakesTheRevealedChatsOutOfTheList) {
  const Conversation chat = Conversation::started(false, false);
  const Conversation other = Conversation::started(false, false);
  model->chats().setConversations({chat, other});
  // The chat is hidden and revealed at once, the state in which it is listed together with the
  // button that hides it again.
  locks().setHiddenIDs({chat.id});
  locks().setHiddenRevealed({chat.id});
  model->setSelectedID(other.id);
  rows->toggleExpanded("orvikAI");
  QQuickItem* button = nullptr;
  ASSERT_TRUE(waitFor([&] { return (button = inSidebar("hideAgain")) && button->isVisible(); }));
  EXPECT_TRUE(button->isEnabled());
  click("hideAgain");
  // Only the revealing is undone. The chat stays among the hidden ids, which is why the visible
  // list below holds just the other one.
  EXPECT_TRUE(model->locks().hiddenRevealed().empty());
  const auto listed = model->chats().visibleConversations();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front()->id, other.id);
  EXPECT_TRUE(waitFor([&] { return inSidebar("hideAgain") == nullptr || !inSidebar("hideAgain")->isVisible(); }));
}

TEST_F(SidebarTest, TheFooterSwitchChoosesTheOppositeOfTheLookInForce) {
  model->preferences().setAppearance(AppearanceChoice::darkMinimal);
  click("lightDarkSwitch");
  EXPECT_EQ(model->preferences().appearance(), AppearanceChoice::lightEditorial);
  click("lightDarkSwitch");
  EXPECT_EQ(model->preferences().appearance(), AppearanceChoice::darkMinimal);

  EXPECT_FALSE(inSidebar("vpnLight")->isVisible());
  model->preferences().setShowVPNIndicator(true);
  EXPECT_TRUE(inSidebar("vpnLight")->isVisible());

  bool opened = false;
  // The opener only sets a flag, so the click can be checked without a settings window.
  model->installSettingsOpener([&] { opened = true; });
  click("settingsButton");
  EXPECT_TRUE(opened);

  // The card is made when a job first comes, and shows only while there is one.
  const auto cardShown = [&] { return inSidebar("kbJobCard") != nullptr && inSidebar("kbJobCard")->isVisible(); };
  EXPECT_FALSE(cardShown());
  library().setKbSheetVisible(false);
  library().setKbJob(KBJobState::working());
  ASSERT_TRUE(waitFor(cardShown));
  click("kbJobCancel");
  EXPECT_TRUE(library().kbJob().isIdle());
  EXPECT_FALSE(cardShown());
}

TEST_F(SidebarTest, TheRecorderTakesAModifiedKeyOrAFreeFunctionKeyAndEscapeCancels) {
  ShortcutRecorder recorder;
  recorder.setModel(&app->settings());
  const auto before = model->preferences().globalShortcut();

  recorder.start();
  // Escape cancels even with Ctrl held, although Ctrl with another key would be accepted as a
  // shortcut. The stored shortcut stays as it was.
  key(Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_FALSE(recorder.recording());
  EXPECT_EQ(model->preferences().globalShortcut(), before);

  recorder.start();
  key(Qt::Key_K);
  EXPECT_TRUE(recorder.recording());
  EXPECT_EQ(recorder.refusal(), "Hold Ctrl, Alt or Meta with another key, or use F13 to F20.");
  // Shift alone does not count as holding a modifier, so the recorder refuses this too and keeps
  // listening.
  key(Qt::Key_K, Qt::ShiftModifier);
  EXPECT_TRUE(recorder.recording());
  key(Qt::Key_F15);
  EXPECT_FALSE(recorder.recording());
  ASSERT_TRUE(model->preferences().globalShortcut().has_value());
  // The stored code is the application's own number for the key and not the value of Qt::Key_F15.
  EXPECT_EQ(model->preferences().globalShortcut()->keyCode, 113u);
  EXPECT_EQ(recorder.display(), "F15");
  // The refusal stays until recording starts again.
  EXPECT_FALSE(recorder.refusal().isEmpty());
  recorder.start();
  EXPECT_TRUE(recorder.refusal().isEmpty());

  // A menu key is recorded, not run.
  model->setSidebarMode(SidebarMode::chats);
  // Recording is still on from the start() above, so this press ends it and becomes the shortcut.
  key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(recorder.display(), "Shift+Ctrl+B");
  // After recording, keys reach the window again.
  key(Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::browser);

  recorder.clear();
  EXPECT_EQ(model->preferences().globalShortcut(), std::nullopt);
  EXPECT_EQ(recorder.display(), "");
}

TEST_F(SidebarTest, TheRecorderNeverShowsAShortcutTheSystemRefused) {
  const std::string held = "Another program holds this shortcut.";
  // Stands in for registering with the system: a returned text is a refusal, no text means the
  // shortcut was accepted. The key is optional, so it is checked before its code is read.
  model->installHotkeys([&](std::uint32_t, const std::optional<ShortcutKey>& key) -> std::optional<std::string> {
    if (key && key->keyCode == 40) return held;
    return std::nullopt;
  });
  ShortcutRecorder recorder;
  recorder.setModel(&app->settings());
  recorder.start();
  key(Qt::Key_K, Qt::ControlModifier);
  // The refused Ctrl+K still ends the recording, but nothing is stored or displayed; the reason
  // appears separately, word for word.
  EXPECT_FALSE(recorder.recording());
  EXPECT_EQ(model->preferences().globalShortcut(), std::nullopt);
  EXPECT_EQ(recorder.display(), "");
  EXPECT_EQ(recorder.registrationRefusal().toStdString(), held);

  recorder.start();
  key(Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(recorder.display(), "Ctrl+J");
  // A shortcut that is accepted clears the earlier refusal.
  EXPECT_TRUE(recorder.registrationRefusal().isEmpty());
}

}  // namespace

}  // namespace sidebar_tests
