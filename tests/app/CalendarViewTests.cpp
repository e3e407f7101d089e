// What the calendar panel and the full calendar show of the model's calendar: the grid's days with their
// dots, event lines and "+N more", the selected day's rows, the week start, and the ways to move through
// months, select days and make, open and delete events, with row signals that touch only what changed.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "Calendar/CalendarView.hpp"
#include "ChatModelFixture.hpp"

namespace calendar_view_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;

namespace {

CalendarEvent event(std::string title, Date start, Date end, EventRepeat rule = EventRepeat::none) {
  CalendarEvent e = CalendarEvent::make(std::move(title), start, end, false);
  e.repeatRule = rule;
  return e;
}

// The grid cell showing day `day` of the month shown, or -1.
int cellOf(QAbstractListModel& cells, int day) {
  for (int i = 0; i < cells.rowCount(); ++i)
    if (cells.index(i).data(MonthCells::NumberRole).toInt() == day && cells.index(i).data(MonthCells::InMonthRole).toBool())
      return i;
  return -1;
}

QStringList lineTexts(QAbstractListModel& cells, int cell) {
  QStringList out;
  for (const QVariant& line : cells.index(cell).data(MonthCells::LinesRole).toList()) out.append(line.toMap()["text"].toString());
  return out;
}

QStringList rowTitles(QAbstractListModel& day) {
  QStringList out;
  for (int i = 0; i < day.rowCount(); ++i) out.append(day.index(i).data(DayRows::TitleRole).toString());
  return out;
}

}  // namespace

TEST_F(ChatModelTest, CalendarViewShowsTheMonthsDaysAndTheSelectedDayAndMovesOnlyWhatChanged) {
  const LocalCalendar local = calendar().appCalendar();
  LocalCalendar::Cursor cursor(local);
  const auto at = [&](int month, int day, int hour, int minute = 0) { return *cursor.wallTime(2026, month, day, hour, minute); };
  // 10 June 2026 is a Wednesday.
  const CalendarEvent choir = event("Choir", at(6, 3, 19), at(6, 3, 21), EventRepeat::weekly);
  const CalendarEvent untitled = event("", at(6, 10, 8), at(6, 10, 9));
  std::vector<CalendarEvent> events{choir, untitled};
  for (int i = 0; i < 4; ++i) events.push_back(event("Busy " + std::to_string(i), at(6, 11, 9 + i), at(6, 11, 10 + i)));
  calendar().setCalendarEvents(events);
  calendar().setCalendarMonth(at(6, 15, 12));
  calendar().setCalendarSelectedDay(at(6, 10, 12));

  CalendarView view;
  view.setModel(&calendar());
  QAbstractItemModelTester cellsTester(view.cells(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester dayTester(view.day(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractListModel& cells = *view.cells();
  QAbstractListModel& day = *view.day();
  ASSERT_EQ(cells.rowCount(), 42);

  // A day with four shows three lines and "+1 more"; an untitled event reads "Untitled" after its time.
  const int eleventh = cellOf(cells, 11), tenth = cellOf(cells, 10);
  EXPECT_EQ(lineTexts(cells, eleventh).size(), 3);
  EXPECT_EQ(cells.index(eleventh).data(MonthCells::MoreRole).toString(), "+1 more");
  EXPECT_EQ(cells.index(tenth).data(MonthCells::MoreRole).toString(), "");
  EXPECT_TRUE(lineTexts(cells, tenth).first().endsWith(" Untitled"));
  EXPECT_TRUE(cells.index(tenth).data(MonthCells::BusyRole).toBool());
  EXPECT_FALSE(cells.index(cellOf(cells, 9)).data(MonthCells::BusyRole).toBool());
  EXPECT_TRUE(cells.index(tenth).data(MonthCells::SelectedRole).toBool());

  // The selected day's rows: the repeat of the weekly series is marked as repeating.
  EXPECT_EQ(rowTitles(day), (QStringList{"Untitled", "Choir"}));
  EXPECT_FALSE(day.index(0).data(DayRows::RepeatsRole).toBool());
  EXPECT_TRUE(day.index(1).data(DayRows::RepeatsRole).toBool());
  EXPECT_EQ(view.dayCount(), 2);

  // Selecting another day touches the two cells whose selection changed and no row of the grid moves.
  {
    QSignalSpy changed(&cells, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&cells, &QAbstractItemModel::rowsRemoved);
    view.select(eleventh);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(day.rowCount(), 4);
  }

  // A month away the selection stays, and its day is read from the events when the grid lacks it.
  view.shift(3);
  EXPECT_EQ(cursor.localDay(calendar().calendarMonth()).month, 9);
  EXPECT_EQ(cursor.localDay(calendar().calendarSelectedDay()), cursor.localDay(at(6, 11, 0)));
  calendar().setCalendarSelectedDay(at(9, 2, 12));  // a Wednesday
  EXPECT_EQ(rowTitles(day), QStringList{"Choir"});
  view.select(cellOf(cells, 30));
  EXPECT_EQ(cursor.localDay(calendar().calendarMonth()).month, 9);
  view.select(41);
  EXPECT_EQ(cursor.localDay(calendar().calendarMonth()).month, 9);
  EXPECT_EQ(cursor.localDay(calendar().calendarSelectedDay()).month, 10);

  // Today moves the month and the selection together.
  view.goToToday();
  EXPECT_EQ(cursor.localDay(calendar().calendarMonth()), cursor.localDay(currentDate()));
  EXPECT_EQ(cursor.localDay(calendar().calendarSelectedDay()), cursor.localDay(currentDate()));

  // The week start decides the first column: June 2026 begins on a Monday.
  calendar().setCalendarMonth(at(6, 15, 12));
  const struct { std::int64_t weekStart; int firstNumber; } starts[] = {{1, 31}, {2, 1}};
  for (const auto& start : starts) {
    model->preferences().setWeekStart(start.weekStart);
    EXPECT_EQ(cells.index(0).data(MonthCells::NumberRole).toInt(), start.firstNumber) << start.weekStart;
    EXPECT_EQ(view.weekdays().size(), 7);
  }
}

TEST_F(ChatModelTest, CalendarViewMakesOpensAndDeletesEventsThroughTheModel) {
  const LocalCalendar local = calendar().appCalendar();
  LocalCalendar::Cursor cursor(local);
  const auto at = [&](int day, int hour) { return *cursor.wallTime(2026, 6, day, hour, 0); };
  const CalendarEvent choir = event("Choir", at(3, 19), at(3, 21), EventRepeat::weekly);
  calendar().setCalendarEvents({choir});
  calendar().setCalendarMonth(at(15, 12));
  calendar().setCalendarSelectedDay(at(24, 12));
  CalendarView view;
  view.setModel(&calendar());

  // A later repeat opens the event as stored, with its first start.
  view.open(QString::fromStdString(choir.id.string()));
  ASSERT_TRUE(calendar().editingEvent().has_value());
  EXPECT_EQ(calendar().editingEvent()->start, choir.start);
  calendar().setEditingEvent(std::nullopt);

  // The page proposes 09:00 to 10:00 on the selected day and on a double-clicked one; the panel on
  // another day than today proposes 09:00 as well.
  for (const bool fullPage : {false, true}) {
    view.setFullPage(fullPage);
    view.newEvent();
    ASSERT_TRUE(calendar().editingEvent().has_value());
    EXPECT_EQ(calendar().editingEvent()->start, at(24, 9)) << fullPage;
    EXPECT_EQ(calendar().editingEvent()->end, at(24, 10));
    EXPECT_EQ(calendar().calendarEvents().size(), 1u);  // not stored before Save
  }
  view.newEventOn(cellOf(*view.cells(), 5));
  EXPECT_EQ(calendar().editingEvent()->start, at(5, 9));
  calendar().setEditingEvent(std::nullopt);

  // Delete takes the whole series at once.
  view.remove(QString::fromStdString(choir.id.string()));
  EXPECT_TRUE(calendar().calendarEvents().empty());
  EXPECT_EQ(view.cells()->index(cellOf(*view.cells(), 10)).data(MonthCells::BusyRole).toBool(), false);

  // The full-size button toggles the page and back to where the user was.
  model->setSidebarMode(SidebarMode::notes);
  view.toggleFullSize();
  EXPECT_EQ(model->sidebarMode(), SidebarMode::calendar);
  view.toggleFullSize();
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
}

}  // namespace calendar_view_tests
