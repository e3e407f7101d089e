/*
 * Checks the NoticeStack QML item inside the main window, with the app model behind it. The tests
 * change the notice lines, the Library job or the calendar suggestion, then read back which rows
 * are visible, in screen order, and what they say. Mouse clicks on the rows' buttons go the other
 * way, and their effect is checked in the model. Time moves only by advancing the fixture's clock,
 * so the delays are exact and cost no waiting.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "MainWindowFixture.hpp"

namespace notice_stack_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::MainWindowTest;

namespace {

// Mounts one stack per test and finds its parts by object name: "notice_" plus the kind for a row,
// and noticeText, noticeAction and noticeClose within it. Renaming any of these in the QML breaks
// the helpers.
class NoticeStackTest : public MainWindowTest {
 protected:
  QQuickItem* stack = nullptr;

  // The base set-up comes first because mounting needs what it prepares. The stack gets a width of
  // 800 and no height, since its own implicitHeight is what the tests look at.
  void SetUp() override {
    MainWindowTest::SetUp();
    stack = mount("NoticeStack {}", QRectF(0, 0, 800, 0));
    ASSERT_NE(stack, nullptr);
  }
  QQuickItem* row(const char* kind) const {
    return qobject_cast<QQuickItem*>(findIn(stack, QString("notice_") + kind));
  }
  // The shown rows' kinds, top to bottom.
  QStringList rows() const {
    settle();
    // Sorting by scene position makes the result the order on screen, whatever order the kinds are
    // listed in below. A row that exists but is hidden is left out.
    QList<std::pair<double, QString>> found;
    for (const char* kind : {"saveReady", "saveRunning", "library", "info", "calendar", "error"})
      if (QQuickItem* at = row(kind); at != nullptr && at->isVisible()) found.append({at->mapToScene({0, 0}).y(), kind});
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& [y, kind] : found) out.append(kind);
    return out;
  }
  QStringList buttons(const char* kind) const {
    QStringList out;
    for (QQuickItem* button : itemsWith(row(kind), "objectName", QString("noticeAction")))
      out.append(button->property("text").toString());
    return out;
  }
  void click(const char* kind, const char* button) const {
    // Clicks the first match and returns. Reaching the end means no such button was found, which
    // is recorded as a failure so that a missed click cannot pass unnoticed.
    for (QQuickItem* at : itemsWith(row(kind), "objectName", QString(button))) {
      QTest::mouseClick(window, Qt::LeftButton, {}, centre(at));
      return;
    }
    ADD_FAILURE() << "no " << button << " in " << kind;
  }
  void clickAction(const char* kind, const QString& text) const {
    for (QQuickItem* at : itemsWith(row(kind), "text", text)) {
      // Other items in the row may carry the same text as the button, so matches without the
      // button's object name are passed over.
      if (at->objectName() != "noticeAction") continue;
      QTest::mouseClick(window, Qt::LeftButton, {}, centre(at));
      return;
    }
    ADD_FAILURE() << "no " << text.toStdString() << " in " << kind;
  }
  QString text(const char* kind) const {
    auto* found = findIn(row(kind), "noticeText");
    return found ? found->property("text").toString() : QString();
  }
};

TEST_F(NoticeStackTest, NothingToSayTakesNoRoom) {
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_EQ(stack->implicitHeight(), 0);
}

TEST_F(NoticeStackTest, TheInformationLineClearsAfterTwelveSecondsOrOnAnotherChat) {
  model->notices().report("Moved \"Plans\"...", orvik::NoticeContext::info());
  EXPECT_EQ(rows(), QStringList{"info"});
  // The reported sentence has straight quotes and three dots, while the row shows curly quotes and
  // a single ellipsis character.
  EXPECT_EQ(text("info"), "Moved \u201CPlans\u201D\u2026");
  settle();
  EXPECT_GT(stack->implicitHeight(), 0);
  // 11.9 s leaves the line in place and the next 0.1 s completes the twelve.
  clock->advance(11900ms);
  EXPECT_EQ(rows(), QStringList{"info"});
  clock->advance(100ms);
  EXPECT_TRUE(rows().isEmpty());

  model->notices().report("Again", orvik::NoticeContext::info());
  model->notices().report("Broken");
  // Selecting another chat clears the information and the error at once: the clock has not moved
  // since they were reported.
  model->setSelectedID(Uuid::random());
  EXPECT_TRUE(rows().isEmpty());

  model->notices().report("Closed by hand", orvik::NoticeContext::info());
  click("info", "noticeClose");
  EXPECT_EQ(model->notices().info(), std::nullopt);
}

TEST_F(NoticeStackTest, TheLibraryNoticeOffersUndoOnlyWhileThereIsSomethingToUndoAndClearsAfterTenSeconds) {
  library().setLastApplied(std::vector<WikiApplied>{WikiApplied{Uuid::random(), {}}});
  EXPECT_TRUE(rows().isEmpty());  // something to undo but no notice: nothing shows
  model->notices().report("Saved 2 pages.", orvik::NoticeContext::library());
  EXPECT_EQ(rows(), QStringList{"library"});
  EXPECT_EQ(buttons("library"), QStringList{"Undo"});
  // With nothing left to undo, the button goes but the sentence stays. Its ten seconds still count
  // from the report, ending after 9.9 s and 0.1 s.
  library().setLastApplied(std::nullopt);
  EXPECT_TRUE(buttons("library").isEmpty());
  clock->advance(9900ms);
  EXPECT_EQ(rows(), QStringList{"library"});
  clock->advance(100ms);
  EXPECT_TRUE(rows().isEmpty());

  model->notices().report("Undid the last save. The undone text is kept in each page\u2019s history.", orvik::NoticeContext::library());
  click("library", "noticeClose");
  EXPECT_EQ(model->notices().library(), std::nullopt);
}

TEST_F(NoticeStackTest, TheErrorLineStaysAndItsSettingsButtonLeavesItInPlace) {
  model->notices().report("Dictation is switched off.", orvik::NoticeContext::error("settings://keyboard"));
  EXPECT_EQ(rows(), QStringList{"error"});
  EXPECT_EQ(buttons("error"), QStringList{"Open the system settings"});
  clock->advance(60s);
  EXPECT_EQ(rows(), QStringList{"error"});
  click("error", "noticeClose");
  EXPECT_EQ(model->notices().error(), std::nullopt);
  // Closing the error also drops its settings location, so neither part outlives the other.
  EXPECT_EQ(model->notices().errorActionURL(), std::nullopt);
  EXPECT_TRUE(rows().isEmpty());
}

TEST_F(NoticeStackTest, TheJobRowShowsOnlyWhileTheSidebarIsOffAndItsCloseNeverDiscardsAReview) {
  library().setKbJob(KBJobState::working());
  library().setKbInBackground(true);
  library().setKbSheetVisible(false);
  EXPECT_TRUE(rows().isEmpty());  // the sidebar shows the job
  model->setFocusMode(true);
  EXPECT_EQ(rows(), QStringList{"saveRunning"});
  EXPECT_EQ(text("saveRunning"), "Saving to your Library in the background\u2026");
  // Closing the row of a running save cancels the job, which leaves it idle.
  click("saveRunning", "noticeClose");
  EXPECT_TRUE(library().kbJob().isIdle());
  EXPECT_TRUE(rows().isEmpty());

  model->setFocusMode(false);
  model->preferences().setShowSidebar(false);
  library().setKbInBackground(true);
  library().setKbSheetVisible(false);
  library().setKbJob(KBJobState::review({}));
  EXPECT_EQ(rows(), QStringList{"saveReady"});
  // Closing a finished save opens its sheet instead, and the review is still held by the job
  // afterwards.
  click("saveReady", "noticeClose");
  EXPECT_TRUE(library().kbSheetVisible());
  EXPECT_NE(library().kbJob().reviewOrNull(), nullptr);
  EXPECT_TRUE(rows().isEmpty());  // the sheet shows it now

  // Hiding the sheet brings the row back, so its Review button can be tried as the second way to
  // the same sheet.
  library().setKbSheetVisible(false);
  clickAction("saveReady", "Review\u2026");
  EXPECT_TRUE(library().kbSheetVisible());
}

TEST_F(NoticeStackTest, AllRowsShowAtOnceInTheirOrder) {
  model->preferences().setShowSidebar(false);
  library().setKbJob(KBJobState::working());
  library().setKbSheetVisible(false);
  model->notices().report("Saved.", orvik::NoticeContext::library());
  model->notices().report("Info.", orvik::NoticeContext::info());
  TodoItem todo;
  todo.id = Uuid::random();
  todo.text = "Call the dentist";
  calendar().setCalendarMoveSuggestion(todo);
  model->notices().report("Broken.");
  // Five rows are the full set here, as saveRunning and saveReady are two states of one job. The
  // error was reported last and also stands last, but the order is fixed by kind: the calendar row
  // sits below the information line.
  EXPECT_EQ(rows(), (QStringList{"saveRunning", "library", "info", "calendar", "error"}));
  EXPECT_EQ(text("calendar"), "Move \u201CCall the dentist\u201D from your to-do list to your calendar?");
  EXPECT_EQ(buttons("calendar"), QStringList{"Move\u2026"});
  click("calendar", "noticeClose");
  EXPECT_EQ(calendar().calendarMoveSuggestion(), std::nullopt);
}

}  // namespace

}  // namespace notice_stack_tests
