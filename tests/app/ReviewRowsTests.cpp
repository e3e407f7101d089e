// The rows of the two review sheets: what each proposal shows, its first tick, the ticks and persons the
// user changes, and what adding hands the calendar, with row signals that touch only the row ticked.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "Calendar/ReviewSheetsView.hpp"
#include "ChatModelFixture.hpp"

namespace review_rows_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;

namespace {

// Reads the rows through data(), the way a view does, so the tests check what would be shown and
// not how it is stored.
QStringList column(const ProposalRows& rows, int role) {
  QStringList out;
  for (int i = 0; i < rows.rowCount(); ++i) out.append(rows.index(i).data(role).toString());
  return out;
}

std::vector<bool> ticks(const ProposalRows& rows) {
  std::vector<bool> out;
  for (int i = 0; i < rows.rowCount(); ++i) out.push_back(rows.index(i).data(ProposalRows::TickedRole).toBool());
  return out;
}

}  // namespace

TEST_F(ChatModelTest, ToDoReviewRowsStartTickedAndAddOnlyTheTickedWithThePersonTyped) {
  ReviewSheetsView view;
  view.setModel(&calendar());
  ProposalRows& rows = *view.todoRows();
  // Checks the model's signals and indexes for as long as it lives and aborts on an inconsistency,
  // so it is attached before the rows first change.
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Leaves the calendar without to-dos, so the count at the end is the number added.
  calendar().setTodos({});
  calendar().setTodoReview(TodoReview{Uuid::random(), "Planning", std::nullopt,
                                      {{"Book the room", std::nullopt}, {"Send figures", "Vesna"}, {"Print", "me"}}});

  EXPECT_EQ(column(rows, ProposalRows::TitleRole), (QStringList{"Book the room", "Send figures", "Print"}));
  EXPECT_EQ(column(rows, ProposalRows::AssigneeRole), (QStringList{"", "Vesna", "me"}));
  EXPECT_EQ(ticks(rows), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(rows.tickedCount(), 3);

  // The spies are made after the review is set, so they count the signals of the ticks and not
  // those of filling the rows.
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  QSignalSpy counted(&rows, &ProposalRows::tickedCountChanged);
  rows.setTicked(1, false);
  rows.setTicked(1, false);  // no change: no signal
  rows.setTicked(3, false);  // no such row
  rows.setTicked(-1, false);
  // Four calls give one signal: the second repeats the first, and rows 3 and -1 lie outside 0 to
  // 2.
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
  // The first and last index of the signal are both row 1 and its one role is the tick, so a view
  // redraws nothing else.
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 1);
  EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ProposalRows::TickedRole});
  EXPECT_EQ(counted.size(), 1);
  EXPECT_EQ(ticks(rows), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(rows.tickedCount(), 2);

  // The person typed goes with the to-do; a blank one gives none, and the row still shows the proposal's.
  rows.setPerson(0, "Rosa");
  rows.setPerson(2, "  ");
  EXPECT_EQ(column(rows, ProposalRows::AssigneeRole), (QStringList{"", "Vesna", "me"}));
  // Adding also closes the review and empties the rows. "Send figures" was unticked and is left
  // out, so "Print" moves up to index 1 of the calendar's to-dos.
  view.addTodos();
  EXPECT_FALSE(calendar().todoReview().has_value());
  ASSERT_EQ(calendar().todos().size(), 2u);
  EXPECT_EQ(calendar().todos()[0].text, "Book the room");
  EXPECT_EQ(calendar().todos()[0].assignee, "Rosa");
  EXPECT_EQ(calendar().todos()[1].text, "Print");
  EXPECT_EQ(calendar().todos()[1].assignee, std::nullopt);
  EXPECT_EQ(rows.rowCount(), 0);
  EXPECT_EQ(rows.tickedCount(), 0);
}

TEST_F(ChatModelTest, ANewReviewShowsItsOwnRowsWithFreshTicks) {
  ReviewSheetsView view;
  view.setModel(&calendar());
  ProposalRows& rows = *view.todoRows();
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  calendar().setTodoReview(TodoReview{Uuid::random(), "Planning", std::nullopt, {{"One", std::nullopt}, {"Two", std::nullopt}}});
  rows.setTicked(0, false);
  rows.setPerson(1, "Ned");
  // "Two" moves from row 1 to row 0. It must inherit neither the cleared tick, which belonged to
  // that position, nor "Ned", who was typed for the same title.
  calendar().setTodoReview(TodoReview{Uuid::random(), "Later", std::nullopt, {{"Two", std::nullopt}}});
  EXPECT_EQ(column(rows, ProposalRows::TitleRole), QStringList{"Two"});
  EXPECT_EQ(ticks(rows), std::vector<bool>{true});
  EXPECT_EQ(rows.person(0), "");
}

TEST_F(ChatModelTest, DateReviewRowsLeaveWhatTheCalendarHoldsUntickedAndAddTheTicked) {
  LocalCalendar::Cursor cursor(calendar().appCalendar());
  // Half past nine on 4 May 2026 as the calendar's clock shows it. The result is dereferenced
  // unchecked, which relies on that time existing on that day.
  const Date nine = *cursor.wallTime(2026, 5, 4, 9, 30);
  calendar().setCalendarEvents({CalendarEvent::make("Dentist", nine, nine + 1h, false)});
  ReviewSheetsView view;
  view.setModel(&calendar());
  ProposalRows& rows = *view.dateRows();
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const struct {
    const char* title;
    // " dentist" differs from the event held in its capital and a leading space but starts at the
    // same moment, so it counts as already there. "Fair" starts 24 hours later under another title
    // and is new.
    Date start;
    bool already;
  } proposals[] = {{" dentist", nine, true}, {"Fair", nine + 24h, false}};
  EventReview review{Uuid::random(), "Trip", {}};
  for (const auto& p : proposals) review.items.push_back({p.title, p.start, p.start + 1h, false});
  calendar().setEventReview(review);

  ASSERT_EQ(rows.rowCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const QModelIndex at = rows.index(i);
    EXPECT_EQ(at.data(ProposalRows::TitleRole).toString(), proposals[i].title) << i;
    EXPECT_EQ(at.data(ProposalRows::AlreadyRole).toBool(), proposals[i].already) << i;
    // The first tick is the opposite of `already`: the dentist's row starts unticked and the
    // fair's ticked.
    EXPECT_EQ(at.data(ProposalRows::TickedRole).toBool(), !proposals[i].already) << i;
    EXPECT_FALSE(at.data(ProposalRows::WhenRole).toString().isEmpty()) << i;
  }
  EXPECT_EQ(rows.tickedCount(), 1);
  view.addDates();
  EXPECT_FALSE(calendar().eventReview().has_value());
  // One event held before and one ticked proposal make two. A dentist added twice would make
  // three.
  ASSERT_EQ(calendar().calendarEvents().size(), 2u);
  EXPECT_EQ(calendar().calendarEvents()[1].title, "Fair");
}

}  // namespace review_rows_tests
