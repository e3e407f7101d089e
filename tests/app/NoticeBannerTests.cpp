/*
 * Runs the notice rows without a window: a fake host feeds a NoticeBanner, which is the model of a
 * NoticesView whose list the test reads. Changes flow from the host through the banner to the
 * view's rows, and button presses flow back until they land as words in the host's record. Plain
 * host fields announce nothing when set, so the test emits the banner's signal itself after
 * changing them, while the notice lines and the sidebar preference make themselves heard.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Base/NoticeBanner.hpp"
#include "Base/NoticesView.hpp"
#include "support/TempDir.hpp"

namespace notice_banner_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// A host with its own settings and notice lines, and a record of what the banner's buttons asked of it.
class FakeNoticeBannerHost final : public NoticeBannerHost {
 public:
  explicit FakeNoticeBannerHost(const std::filesystem::path& settings)
      : preferences_(std::make_shared<SettingsStore>(settings), Preferences::Hooks{}) {}

  bool focus = false;
  KBJobState job;
  bool jobSheet = false;
  bool undo = false;
  std::optional<std::string> moving;
  std::vector<std::string> asked;

  Notices& notices() const override { return notices_; }
  Preferences& preferences() const override { return preferences_; }
  bool focusMode() const override { return focus; }
  const KBJobState& kbJob() const override { return job; }
  bool kbSheetVisible() const override { return jobSheet; }
  void showKBSheet() override { asked.push_back("job sheet"); }
  void cancelKBJob() override { asked.push_back("cancel job"); }
  bool canUndoLastSave() const override { return undo; }
  void undoLastSave() override { asked.push_back("undo save"); }
  std::optional<std::string> todoToMove() const override { return moving; }
  void moveSuggestedTodo() override { asked.push_back("move todo"); }
  void dropMoveSuggestion() override { asked.push_back("drop move"); }

 private:
  // Mutable because the const accessors hand out references that can be changed. Made without
  // timers, so no line clears itself during the test.
  mutable Notices notices_{nullptr, nullptr};
  mutable Preferences preferences_;
};

}  // namespace

// The notices read the host's lines, Library job, undo and calendar suggestion through the banner's state, tell each
// row that comes once, and their buttons ask the host.
TEST(NoticeBanner, TheNoticesFollowTheHostAndTheirButtonsAskIt) {
  test::TempDir dir;
  FakeNoticeBannerHost host(dir / "settings.json");
  // Declared after the host and before the view: locals are destroyed in reverse, so the view goes
  // first and the host outlives the banner that refers to it.
  NoticeBanner state(host, nullptr);
  host.preferences().setShowSidebar(true);
  host.job = KBJobState::working();
  host.undo = true;
  NoticesView notices;
  const auto kinds = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < notices.rows()->rowCount(); ++i)
      out.push_back(notices.rows()->index(i).data(NoticeList::KindRole).toString().toStdString());
    return out;
  };
  host.notices().report("Saved two pages.", NoticeContext::library());
  notices.setModel(&state);
  // Attached after setModel, so the Library row already present is not counted and index 0 is the
  // first row to come later.
  QSignalSpy appeared(&notices, &NoticesView::appeared);
  EXPECT_EQ(kinds(), std::vector<std::string>{"library"});
  EXPECT_EQ(notices.rows()->index(0).data(NoticeList::ActionsRole).toStringList(), QStringList{"Undo"});

  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> kinds;
  };
  // The steps build on one another: each expected list includes what earlier steps left behind, so
  // their order matters.
  const Step steps[] = {
      {"focus mode hides the sidebar: the running save shows",
       [&] {
         host.focus = true;
         emit state.focusModeChanged();
       },
       {"saveRunning", "library"}},
      {"the sidebar hidden by its setting",
       [&] {
         // Focus mode goes off without a signal, so the rows are next read when the sidebar is
         // already hidden. The row therefore stays put and is not told a second time.
         host.focus = false;
         host.preferences().setShowSidebar(false);
       },
       {"saveRunning", "library"}},
      {"a to-do suggested for the calendar",
       [&] {
         host.moving = "Water plants";
         emit state.rowsChanged();
       },
       {"saveRunning", "library", "calendar"}},
      {"an error", [&] { host.notices().report("The server did not answer."); },
       {"saveRunning", "library", "calendar", "error"}},
      {"the review is ready",
       [&] {
         // Going from working to review swaps one kind for another in the same place, and the new
         // kind counts as a row that came: the fourth, after saveRunning, calendar and error.
         host.job = KBJobState::review({});
         emit state.rowsChanged();
       },
       {"saveReady", "library", "calendar", "error"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(kinds(), step.kinds);
  }
  // Each row that came was told once; the Library's, there from the start, never.
  ASSERT_EQ(appeared.count(), 4);
  EXPECT_EQ(appeared.at(0).at(0).toString(), "Saving to your Library in the background\u2026");
  EXPECT_EQ(appeared.at(2).at(0).toString(), "The server did not answer.");
  EXPECT_TRUE(appeared.at(3).at(0).toString().startsWith("Your save is ready"));

  notices.act("saveReady", 0);
  notices.act("library", 0);
  notices.act("calendar", 1);  // no second button
  notices.act("calendar", 0);
  notices.dismiss("saveRunning");
  notices.dismiss("calendar");
  EXPECT_EQ(host.asked, (std::vector<std::string>{"job sheet", "undo save", "move todo", "cancel job", "drop move"}));
  notices.dismiss("error");
  EXPECT_EQ(host.notices().error(), std::nullopt);
  // The host only records requests, so its job, undo and suggestion are unchanged and their rows
  // remain. The error goes because its dismissal clears the line itself.
  EXPECT_EQ(kinds(), (std::vector<std::string>{"saveReady", "library", "calendar"}));
}

}  // namespace notice_banner_tests
