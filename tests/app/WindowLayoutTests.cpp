/*
 * Drives the main window at several sizes and measures its items in scene coordinates, to show
 * that header controls stay in their column, menu rows get their full width and the sidebar art
 * keeps clear of the rows. One test calls the header's fitting rule directly with plain numbers;
 * the others share a window set up with a single chat. Geometry is read after a wait, since a
 * value taken too early would belong to the former layout.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <string>
#include <utility>

#include "Chat/ChatHeaderView.hpp"
#include "Sidebar/SidebarRows.hpp"
#include "MainWindowFixture.hpp"

namespace window_layout_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::MainWindowTest;
using orvik::test::waitFor;

namespace {

// The item's own rectangle starts at (0, 0) whatever its place in its parent, so mapping it to the
// scene makes items with different parents comparable.
QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// Whether `inner` lies inside `outer`, give or take half a point of rounding.
bool inside(const QRectF& inner, const QRectF& outer) { return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner); }

std::string describe(const QRectF& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) + " x " +
         std::to_string(r.height());
}

class WindowLayoutTest : public MainWindowTest {
 protected:
  // A chat with a long title and a message, beside both side columns, answered by a local model.
  void SetUp() override {
    MainWindowTest::SetUp();
    Conversation chat = Conversation::started(false, false);
    chat.title = "Plan the spring garden beds and the greenhouse";
    chat.messages.push_back({Role::user, "Hello", {}, {}});
    // The list gets the chat before its id is selected, so the selection names a chat that exists.
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
    model->preferences().setShowSidebar(true);
    model->preferences().setShowContextPanel(true);
    models().setOllamaRunning(true);
    models().setOllamaModels({"llama3.2:3b", "qwen3:8b"});
    models().setModel("llama3.2:3b");
  }
  // Casts to an item, so an object of another kind, such as a popup, comes back as null; tests
  // that need the popup itself call findIn and work through its properties.
  QQuickItem* inPage(const char* name) const { return qobject_cast<QQuickItem*>(findIn(item("chatView"), name)); }
};

TEST(ChatHeaderRow, KeepsTheLeadingGroupsThatFitAndRoomForTheOverflowButton) {
  struct Case {
    const char* name;
    double room;
    QVariantList widths;
    int menuless;
    int kept;
  };
  // The button takes 20, the last argument of the call below. With room 85, all three groups need
  // 100 and the first two with the button 90, so one stays at 40 + 20 = 60. With room 69.7, two
  // groups need 70, which the half point of tolerance lets through.
  const Case cases[] = {
      {"all fit", 100, {40, 30, 30}, 1, 3},
      {"only the menuless group leaves", 90, {40, 30, 30}, 1, 2},
      {"a group leaves and the button takes its room", 85, {40, 30, 30}, 0, 1},
      {"the button's room costs another group", 80, {40, 30, 20}, 0, 1},
      {"empty groups always fit", 40, {40, 0, 0}, 0, 3},
      {"nothing fits", 10, {40, 30}, 0, 0},
      {"half a point of rounding is allowed", 69.7, {40, 30}, 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChatHeaderView::groupsInRow(c.room, c.widths, c.menuless, 20), c.kept) << c.name;
}

TEST_F(WindowLayoutTest, TheChatHeaderKeepsEveryControlInsideTheChatColumnAndTheRestInItsOverflow) {
  // Each control of the row and its twin in the overflow popup.
  const std::pair<const char*, const char*> controls[] = {
      {"modelCapsule", "overflowModelCapsule"}, {"privateChip", "overflowPrivateChip"},
      {"lockMenuButton", "overflowLockMenu"},   {"incognitoChip", "overflowIncognitoChip"},
      {"whereItRuns", "overflowWhereItRuns"},   {"quickButtons", "overflowQuickButtons"}};
  const struct {
    int width, height;
    bool overflows;
  } sizes[] = {{1100, 720, true}, {900, 580, true}, {1800, 1000, false}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    window->resize(size.width, size.height);
    ASSERT_TRUE(waitFor([&] { return window->width() == size.width; }));
    settle();
    const QRectF column = sceneRect(item("chatView"));
    for (const char* name : {"chatTitle", "modelCapsule", "privateChip", "lockMenuButton", "incognitoChip",
                             "whereItRuns", "quickButtons", "headerOverflowButton", "actionsMenuButton"}) {
      QQuickItem* control = inPage(name);
      ASSERT_NE(control, nullptr) << name;
      // A hidden control has no place in the row to check; the twin comparison further down
      // accounts for those with a copy in the popup.
      if (!control->isVisible()) continue;
      EXPECT_TRUE(inside(sceneRect(control), column)) << name << " at " << describe(sceneRect(control))
                                                      << " outside the column " << describe(column);
    }
    EXPECT_TRUE(inPage("actionsMenuButton")->isVisible());
    QQuickItem* title = inPage("chatTitle");
    // A title shorter than 160 must get its full width, a longer one at least 160: an implicit
    // width of 300 asks for 160, one of 90 asks for 90, each less half a point.
    EXPECT_GE(title->width() + 0.5, std::min(title->implicitWidth(), 160.0)) << "the title stays readable";

    QQuickItem* more = inPage("headerOverflowButton");
    EXPECT_EQ(more->isVisible(), size.overflows);
    if (!more->isVisible()) {
      for (const auto& [inRow, twin] : controls) EXPECT_TRUE(inPage(inRow)->isVisible()) << inRow;
      continue;
    }
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(more));
    QObject* popup = findIn(item("chatView"), "headerOverflow");
    // Qt Quick Controls sets `opened` once the enter transition has ended, so positions read after
    // this are final.
    ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
    // Every control shows once: in the row or in the popup, which lies inside the window.
    int inPopup = 0;
    for (const auto& [inRow, twin] : controls) {
      auto* copy = qobject_cast<QQuickItem*>(findIn(item("chatView"), twin));
      ASSERT_NE(copy, nullptr) << twin;
      // Unequal visibility means exactly one of the two shows. The popup must be open here, since
      // items in a closed one report themselves as not visible.
      EXPECT_NE(inPage(inRow)->isVisible(), copy->isVisible()) << inRow;
      if (!copy->isVisible()) continue;
      ++inPopup;
      EXPECT_TRUE(inside(sceneRect(copy), QRectF(0, 0, window->width(), window->height()))) << twin;
    }
    EXPECT_GT(inPopup, 0);
    QMetaObject::invokeMethod(popup, "close");
    ASSERT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }));
  }
}

// The popup of the header's "More controls" takes the keys when it opens by keyboard, keeps Tab among its
// controls, closes on Escape with the keys back on its button, and gives way to a sheet that comes up.
TEST_F(WindowLayoutTest, TheMoreControlsPopupWorksByKeyboardAndGivesWayToASheet) {
  resizeTo(1100, 720);
  QQuickItem* more = inPage("headerOverflowButton");
  ASSERT_TRUE(more->isVisible());
  more->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Space);
  // The popup is made as it first opens.
  QObject* popup = findIn(item("chatView"), "headerOverflow");
  ASSERT_NE(popup, nullptr);
  // The popup's content sits in an outer item that can hold the focus itself; isAncestorOf does
  // not count an item as its own ancestor, hence the separate comparison with the frame below.
  auto* frame = popup->property("contentItem").value<QQuickItem*>()->parentItem();
  const auto insidePopup = [&] {
    QQuickItem* focus = window->activeFocusItem();
    return focus != nullptr && (focus == frame || frame->isAncestorOf(focus));
  };
  ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
  ASSERT_TRUE(waitFor(insidePopup));
  for (int press = 0; press < 6; ++press) {
    key(Qt::Key_Tab);
    EXPECT_TRUE(insidePopup()) << press;
  }
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }));
  // The Space pressed next reopens the popup only because the focus is back on this button.
  EXPECT_TRUE(more->hasActiveFocus());

  // A review sheet comes up while the popup is open: the popup closes, nothing of it over the sheet.
  key(Qt::Key_Space);
  ASSERT_TRUE(waitFor([&] { return popup->property("opened").toBool(); }));
  const Date start = currentDate() + std::chrono::hours(24);
  calendar().setEventReview(EventReview{Uuid::random(), "Garden", {{"Plant", start, start + std::chrono::hours(1), false}}});
  ASSERT_NE(openedSheet("eventReviewSheet"), nullptr);
  ASSERT_TRUE(waitFor([&] { return !popup->property("visible").toBool(); }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !calendar().eventReview().has_value(); }));
}

TEST_F(WindowLayoutTest, EveryMenuIsAsWideAsItsWidestRow) {
  // Wide enough for the header to hold every control, so each menu's button shows.
  window->resize(1800, 1000);
  settle();
  const QList<QObject*> menus = MainWindowTest::menus();
  // Without a lower bound the loop could pass having looked at few menus or none.
  ASSERT_GE(menus.size(), 8);
  for (QObject* menu : menus) {
    const std::string name = menu->objectName().isEmpty() ? menu->property("title").toString().toStdString()
                                                          : menu->objectName().toStdString();
    SCOPED_TRACE(name);
    // A menu whose button is not on screen (its twin's, in the closed overflow popup) cannot open.
    auto* button = menu->property("parent").value<QQuickItem*>();
    if (button == nullptr || !button->isVisible()) continue;
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }));
    settle();
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
      QQuickItem* row = nullptr;
      QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
      if (row == nullptr || !row->isVisible()) continue;
      // implicitWidth is what the row's content asks for and width what the menu gives it, so a
      // larger implicit width means the row is squeezed or cut short.
      EXPECT_LE(row->implicitWidth(), row->width() + 0.5) << "row " << i << " " << row->property("text").toString().toStdString();
    }
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(waitFor([&] { return !menu->property("visible").toBool(); }));
  }
}

TEST_F(WindowLayoutTest, TheSidebarArtIsNeverDrawnUnderARow) {
  auto* rows = window->findChild<SidebarRows*>("sidebarRows");
  ASSERT_NE(rows, nullptr);
  rows->toggleExpanded("orvikAI");
  QQuickItem* places = item("places");
  QQuickItem* frame = item("themeArtFrame");
  for (const auto& [width, height] : {std::pair{900, 580}, std::pair{1100, 720}, std::pair{1400, 1100}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    window->resize(width, height);
    ASSERT_TRUE(waitFor([&] { return window->height() == height; }));
    settle();
    const QRectF list = sceneRect(places);
    // Starts at the list's top, the answer when no row shows. Rows reaching past the list's end
    // count only to that end: for a list from 100 to 400, a row ending at 430 gives 400. Rows of
    // no height are left out.
    double lowestText = list.top();
    for (QQuickItem* row : places->property("contentItem").value<QQuickItem*>()->childItems())
      if (row->isVisible() && row->height() > 0) lowestText = std::max(lowestText, std::min(sceneRect(row).bottom(), list.bottom()));
    EXPECT_GE(sceneRect(frame).top() + 0.5, lowestText);
    // A frame of no height could pass the position check above without drawing anything, so it
    // must keep some.
    EXPECT_GT(frame->height(), 0) << "the art keeps the room below the rows";
  }
}

}  // namespace

}  // namespace window_layout_tests
