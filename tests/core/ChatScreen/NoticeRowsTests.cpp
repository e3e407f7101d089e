/*
 * Checks which notice rows a given state produces, in which order, and with which text and
 * buttons. Each test fills a NoticeState, passes it to noticeRows and inspects the returned list,
 * so changing the state and calling again gives a fresh result. Rows are independent of each
 * other: a missing notice drops its row and the rest keep their relative order.
 */
#include <gtest/gtest.h>

#include "ChatScreen/NoticeRows.hpp"

namespace notice_rows_tests {

using namespace sundrelane;
using Kind = NoticeRow::Kind;
using Job = NoticeState::Job;

namespace {

// Keeps just the kind of each row, in order, so tests about presence and sequence don't depend on
// wording.
std::vector<Kind> kinds(const NoticeState& state) {
  std::vector<Kind> out;
  for (const auto& row : noticeRows(state)) out.push_back(row.kind);
  return out;
}

TEST(NoticeRows, NothingToSayShowsNoRow) { EXPECT_TRUE(noticeRows({}).empty()); }

TEST(NoticeRows, TheJobRowShowsOnlyWhileNeitherItsSheetNorTheSidebarShowsTheJob) {
  struct Case {
    Job job;
    bool sheet;
    bool sidebar;
    std::vector<Kind> rows;
  };
  // A job row needs a job that isn't idle and both visibility flags false. Either flag alone is
  // enough to hide it, which is why each is tested separately for working and review.
  const Case cases[] = {
      {Job::working, false, false, {Kind::saveRunning}},
      {Job::review, false, false, {Kind::saveReady}},
      {Job::idle, false, false, {}},
      {Job::working, false, true, {}},
      {Job::review, false, true, {}},
      {Job::working, true, false, {}},
      {Job::review, true, false, {}},
  };
  for (const auto& c : cases) {
    NoticeState state;
    state.job = c.job;
    state.jobSheetVisible = c.sheet;
    state.sidebarShown = c.sidebar;
    // The job is cast to int because a scoped enum can't be streamed into the failure message.
    EXPECT_EQ(kinds(state), c.rows) << static_cast<int>(c.job) << c.sheet << c.sidebar;
  }
  NoticeState ready{.job = Job::review, .jobSheetVisible = false, .sidebarShown = false};
  EXPECT_EQ(noticeRows(ready).front().actions, std::vector<std::string>{"Review\u2026"});
  EXPECT_EQ(noticeRows(ready).front().text, "Your save is ready to review. Nothing is saved until you approve it.");
}

TEST(NoticeRows, AllRowsShowTogetherInTheirOrderWithTheirButtons) {
  // Designated initializers must follow the order in which the members are declared, so reordering
  // NoticeState's fields breaks this block at compile time.
  NoticeState state{.job = Job::working,
                    .jobSheetVisible = false,
                    .sidebarShown = false,
                    .libraryNotice = "Saved 2 pages.",
                    .canUndo = true,
                    .infoNotice = "Chat moved.",
                    .todoToMove = "Call the dentist",
                    .errorMessage = "Dictation is off.",
                    .errorHasAction = true};
  const auto rows = noticeRows(state);
  // An assertion that stops the test, since the indexes up to 4 below would otherwise read past
  // the end of a shorter list.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(kinds(state), (std::vector{Kind::saveRunning, Kind::library, Kind::info, Kind::calendar, Kind::error}));
  EXPECT_EQ(rows[1].actions, std::vector<std::string>{"Undo"});
  EXPECT_TRUE(rows[2].actions.empty());
  EXPECT_EQ(rows[3].text, "Move \u201CCall the dentist\u201D from your to-do list to your calendar?");
  EXPECT_EQ(rows[3].actions, std::vector<std::string>{"Move\u2026"});
  EXPECT_EQ(rows[4].actions, std::vector<std::string>{"Open the system settings"});

  // Undo lives only in the Library notice; without something to undo it has no button.
  state.canUndo = false;
  state.errorHasAction = false;
  // Losing a button doesn't remove its row, so Library is still at index 1 and the error at index
  // 4.
  EXPECT_TRUE(noticeRows(state)[1].actions.empty());
  EXPECT_TRUE(noticeRows(state)[4].actions.empty());
  state.libraryNotice.reset();
  // canUndo is switched back on to show that it can't bring up a row by itself once the Library
  // notice is gone.
  state.canUndo = true;
  EXPECT_EQ(kinds(state), (std::vector{Kind::saveRunning, Kind::info, Kind::calendar, Kind::error}));
}

TEST(NoticeRows, TextsGetTheirTypographicFinish) {
  // Plain input with straight quotes and three dots must come out with curly quotes and a single
  // ellipsis character.
  NoticeState state{.infoNotice = "Moved \"Plans\"..."};
  EXPECT_EQ(noticeRows(state).front().text, "Moved \u201CPlans\u201D\u2026");
}

}  // namespace

}  // namespace notice_rows_tests
