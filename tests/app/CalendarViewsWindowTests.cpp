// The calendar panel in the sidebar and the side panel and the full calendar page, worked in the real main
// window with the keyboard and the mouse.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "Calendar/CalendarEvent.hpp"
#include "Calendar/CalendarMath.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "MainWindowFixture.hpp"

namespace calendar_views_window_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;

class CalendarViewsWindowTest : public MainWindowTest {
 protected:
  QQuickItem* part(QObject* root, const char* name) { return qobject_cast<QQuickItem*>(findIn(root, QString::fromUtf8(name))); }
  QQuickItem* part(const char* name) { return part(window, name); }
  void click(QQuickItem* target) {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(target));
  }
  void press(QQuickItem* target, Qt::Key key = Qt::Key_Space) {
    ASSERT_NE(target, nullptr);
    target->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, key);
  }
  bool sheetOpen() { return MainWindowTest::sheetOpen("eventEditSheet"); }
  LocalDay localDay(Date date) { return calendar().appCalendar().localDay(date); }
  Date at(int month, int day, int hour) { return *LocalCalendar::Cursor(calendar().appCalendar()).wallTime(2026, month, day, hour, 0); }
};

TEST_F(CalendarViewsWindowTest, ThePanelStandsWhereTheSettingsPutItAndWorksByKeyboard) {
  // Where the panel stands: the sidebar's foot (the default), the side panel's, or nowhere.
  const struct {
    bool show;
    CalendarSide side;
    bool inSidebar;
    bool inSidePanel;
  } places[] = {{true, CalendarSide::right, false, true}, {false, CalendarSide::right, false, false},
                {false, CalendarSide::left, false, false}, {true, CalendarSide::left, true, false}};
  for (const auto& place : places) {
    model->preferences().setShowCalendar(place.show);
    model->preferences().setCalendarSide(place.side);
    settle();
    EXPECT_EQ(part(find("sidebar"), "compactCalendar") != nullptr, place.inSidebar) << place.show;
    EXPECT_EQ(part(find("sidePanel"), "sideCalendar") != nullptr, place.inSidePanel) << place.show;
  }
  QQuickItem* panel = part(find("sidebar"), "compactCalendar");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());

  // Next and previous move the month by keyboard and keep the selected day; a day of the next month in the
  // last row is selected without moving the month; Today brings both back.
  const Date selected = at(6, 10, 12);
  calendar().setCalendarEvents({CalendarEvent::make("Dentist", at(6, 10, 9), at(6, 10, 10), false),
                            CalendarEvent::make("Lunch", at(6, 10, 12), at(6, 10, 13), false),
                            CalendarEvent::make("", at(6, 10, 17), at(6, 10, 18), false)});
  calendar().setCalendarMonth(at(6, 15, 12));
  calendar().setCalendarSelectedDay(selected);
  press(part(panel, "calendarNext"));
  EXPECT_EQ(localDay(calendar().calendarMonth()).month, 7);
  press(part(panel, "calendarPrevious"));
  press(part(panel, "calendarPrevious"));
  EXPECT_EQ(localDay(calendar().calendarMonth()).month, 5);
  EXPECT_EQ(localDay(calendar().calendarSelectedDay()), localDay(selected));
  press(part(panel, "calendarNext"));
  press(part(panel, "calendarDay41"));
  EXPECT_EQ(localDay(calendar().calendarMonth()).month, 6);
  EXPECT_EQ(localDay(calendar().calendarSelectedDay()).month, 7);
  press(part(panel, "calendarToday"));
  EXPECT_EQ(localDay(calendar().calendarMonth()), localDay(currentDate()));
  EXPECT_EQ(localDay(calendar().calendarSelectedDay()), localDay(currentDate()));

  // The agenda folds to its header, which then counts the day's plans; the whole panel folds to a header
  // with today's title, without the month's buttons.
  calendar().setCalendarMonth(at(6, 15, 12));
  calendar().setCalendarSelectedDay(selected);
  settle();
  EXPECT_EQ(itemsWith(part(panel, "agenda"), "objectName", "agendaRow").size(), 3);
  press(part(panel, "agendaHeader"));
  EXPECT_TRUE(model->preferences().calendarAgendaHidden());
  EXPECT_TRUE(part(panel, "agendaCount")->isVisible());
  EXPECT_EQ(part(panel, "agendaCount")->property("text").toString(), "3");
  EXPECT_FALSE(part(panel, "agenda")->isVisible());
  click(part(panel, "agendaHeader"));
  EXPECT_FALSE(model->preferences().calendarAgendaHidden());
  press(part(panel, "calendarFold"));
  EXPECT_TRUE(model->preferences().calendarCollapsed());
  EXPECT_FALSE(part(panel, "calendarPrevious")->isVisible());
  EXPECT_FALSE(part(panel, "calendarToday")->isVisible());
  EXPECT_TRUE(part(panel, "calendarNewEvent")->isVisible());
  EXPECT_TRUE(part(panel, "calendarFullSize")->isVisible());
  const LocalCalendar local = calendar().appCalendar();
  EXPECT_EQ(part(panel, "calendarTitle")->property("text").toString().toStdString(),
            CalendarMath::foldedTitle(currentDate(), local, local.localeID()));
  press(part(panel, "calendarFold"));
  EXPECT_FALSE(model->preferences().calendarCollapsed());

  // New event on a day that is not today proposes 09:00; Return saves it once titled.
  press(part(panel, "calendarNewEvent"));
  ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
  settle();
  EXPECT_EQ(part("eventHeading")->property("text").toString(), "New event");
  EXPECT_EQ(find("eventStart")->property("value").toDateTime().time(), QTime(9, 0));
  for (const QChar c : QStringLiteral("Haircut")) QTest::keyClick(window, c.toLatin1());
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return calendar().calendarEvents().size() == 4u; }));
  EXPECT_EQ(calendar().calendarEvents().back().title, "Haircut");
  EXPECT_EQ(calendar().calendarEvents().back().start, at(6, 10, 9));
  EXPECT_FALSE(calendar().editingEvent().has_value());

  // A row opens its event; Edit… does the same; Delete in its menu takes it away at once.
  ASSERT_TRUE(waitFor([&] { return !sheetOpen(); }));
  settle();
  const QList<QQuickItem*> rows = itemsWith(part(panel, "agenda"), "objectName", "agendaRow");
  ASSERT_EQ(rows.size(), 4);
  press(rows[0], Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
  settle();
  EXPECT_EQ(part("eventHeading")->property("text").toString(), "Event");
  EXPECT_TRUE(part("eventDelete")->isVisible());
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !sheetOpen() && !calendar().editingEvent().has_value(); }));
  press(rows[0], Qt::Key_Menu);
  QMetaObject::invokeMethod(findIn(rows[0], "eventMenuEdit"), "triggered");
  EXPECT_EQ(calendar().editingEvent()->title, "Dentist");
  calendar().setEditingEvent(std::nullopt);
  QMetaObject::invokeMethod(findIn(rows[0], "eventMenuDelete"), "triggered");
  EXPECT_EQ(calendar().calendarEvents().size(), 3u);

  // The full-size button opens the page.
  press(part(panel, "calendarFullSize"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::calendar);
  EXPECT_TRUE(waitFor([&] { return part("calendarPage") != nullptr; }));
}

// A click anywhere on a day of the small calendar selects it and gives it the keys, so the arrows go on
// from there; a press let go on another day selects neither.
TEST_F(CalendarViewsWindowTest, AClickOnADayOfThePanelSelectsItAndTheArrowsGoOnFromIt) {
  calendar().setCalendarMonth(at(6, 15, 12));
  calendar().setCalendarSelectedDay(at(6, 10, 12));
  settle();
  QQuickItem* panel = part(find("sidebar"), "compactCalendar");
  ASSERT_NE(panel, nullptr);
  const auto day = [&](int cell) { return part(panel, ("calendarDay" + std::to_string(cell)).c_str()); };
  ASSERT_NE(day(16), nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, day(16)->mapToScene({2, 2}).toPoint());
  EXPECT_TRUE(day(16)->property("selected").toBool());
  EXPECT_TRUE(day(16)->hasActiveFocus());
  key(Qt::Key_Right);
  key(Qt::Key_Space);
  EXPECT_TRUE(day(17)->property("selected").toBool());

  QTest::mousePress(window, Qt::LeftButton, {}, centre(day(20)));
  QTest::mouseRelease(window, Qt::LeftButton, {}, centre(day(21)));
  EXPECT_TRUE(day(17)->property("selected").toBool());
}

TEST_F(CalendarViewsWindowTest, TheFullPageOpensWithCtrlYShowsTheMonthAndGoesBackWhereTheUserWas) {
  CalendarEvent choir = CalendarEvent::make("Choir", at(6, 3, 19), at(6, 3, 21), false);
  choir.repeatRule = EventRepeat::weekly;
  std::vector<CalendarEvent> events{choir};
  for (int i = 0; i < 4; ++i) events.push_back(CalendarEvent::make("Busy", at(6, 11, 9 + i), at(6, 11, 10 + i), false));
  calendar().setCalendarEvents(events);
  calendar().setCalendarMonth(at(6, 15, 12));
  calendar().setCalendarSelectedDay(at(6, 10, 12));
  model->setSidebarMode(SidebarMode::notes);

  key(Qt::Key_Y, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return part("calendarPage") != nullptr; }));
  settle();
  QQuickItem* page = part("calendarPage");
  const QQuickItem* browser = part("browserPage");  // the one page kept while hidden
  EXPECT_TRUE(browser == nullptr || !browser->isVisible());

  // 1 June 2026 is a Monday; the locale's week start decides where it stands, so find the cells by day.
  const auto cellOf = [&](int month, int day) -> QQuickItem* {
    for (int i = 0; i < 42; ++i) {
      QQuickItem* cell = part(page, ("calendarPageDay" + std::to_string(i)).c_str());
      if (cell && cell->property("number").toInt() == day && cell->property("inMonth").toBool() == (month == 6)) return cell;
    }
    return nullptr;
  };
  QQuickItem* eleventh = cellOf(6, 11);
  ASSERT_NE(eleventh, nullptr);
  EXPECT_EQ(itemsWith(eleventh, "objectName", "calendarPageLine").size(), 3);
  EXPECT_EQ(part(eleventh, "calendarPageMore")->property("text").toString(), "+1 more");

  // A click on a line of a later repeat opens the event as stored.
  QQuickItem* line = itemsWith(cellOf(6, 24), "objectName", "calendarPageLine").value(0);
  click(line);
  ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
  EXPECT_EQ(calendar().editingEvent()->start, choir.start);
  EXPECT_EQ(localDay(calendar().calendarSelectedDay()).day, 10);
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !sheetOpen(); }));

  // A single click selects a day of the next month while the grid stays; a double click proposes 09:00.
  QQuickItem* nextMonth = cellOf(7, 1);
  if (nextMonth != nullptr) {
    click(nextMonth);
    EXPECT_EQ(localDay(calendar().calendarSelectedDay()).month, 7);
    EXPECT_EQ(localDay(calendar().calendarMonth()).month, 6);
  }
  QTest::mouseDClick(window, Qt::LeftButton, {}, centre(cellOf(6, 17)));
  ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
  EXPECT_EQ(calendar().editingEvent()->start, at(6, 17, 9));
  EXPECT_EQ(calendar().calendarEvents().size(), 5u);
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !sheetOpen(); }));

  // The day panel lists the selected day in full; Delete in a row's menu removes the whole series.
  calendar().setCalendarSelectedDay(at(6, 17, 12));
  settle();
  const QList<QQuickItem*> rows = itemsWith(page, "objectName", "calendarDayRow");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_FALSE(findIn(rows[0], "eventMenuEdit")->property("visible").toBool());
  QMetaObject::invokeMethod(findIn(rows[0], "eventMenuDelete"), "triggered");
  EXPECT_EQ(calendar().calendarEvents().size(), 4u);
  settle();
  EXPECT_TRUE(part(page, "calendarDayEmpty")->isVisible());

  // The close button goes back to the notes; Ctrl+Y twice comes back there too.
  press(part(page, "calendarPageClose"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::calendar);
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
}

// The sidebar calendar's month reads whole at every window size, on two lines where the narrowest sidebar
// has no room for it on one.
TEST_F(CalendarViewsWindowTest, TheSidebarCalendarsMonthReadsWholeAtEverySize) {
  model->preferences().setShowSidebar(true);
  model->preferences().setShowCalendar(true);
  model->preferences().setCalendarSide(CalendarSide::left);
  calendar().setCalendarMonth(at(9, 15, 12));  // the longest month's name
  for (const QSize size : {QSize(900, 580), QSize(1100, 720), QSize(1440, 900)}) {
    SCOPED_TRACE(size.width());
    resizeTo(size.width(), size.height());
    settle();
    QQuickItem* panel = part(find("sidebar"), "compactCalendar");
    ASSERT_NE(panel, nullptr);
    QQuickItem* title = part(panel, "calendarTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->property("text").toString().startsWith("September"));
    EXPECT_FALSE(title->property("truncated").toBool());
    EXPECT_LE(title->property("contentWidth").toDouble(), title->width() + 0.5);
    EXPECT_TRUE(inSight(title));
  }
}

// At full size the calendar takes the window's width: the sidebar with its small calendar and the side
// panel give way, so an entry reads with its time and title and the day's heading whole, at the default
// size and the smallest. The View menu's commands bring a column back over the page; another page has
// them back as they were.
TEST_F(CalendarViewsWindowTest, TheFullPageTakesTheWindowAndItsEntriesReadWhole) {
  model->preferences().setShowSidebar(true);
  model->preferences().setShowContextPanel(true);
  model->preferences().setShowCalendar(true);
  model->preferences().setCalendarSide(CalendarSide::left);
  calendar().setCalendarEvents({CalendarEvent::make("Annual review", at(12, 16, 9), at(12, 16, 10), false)});
  calendar().setCalendarMonth(at(12, 15, 12));
  calendar().setCalendarSelectedDay(at(12, 16, 12));  // a Wednesday, the longest day's name
  for (const QSize size : {QSize(1100, 720), QSize(900, 580)}) {
    SCOPED_TRACE(size.width());
    resizeTo(size.width(), size.height());
    model->setSidebarMode(SidebarMode::chats);
    settle();
    EXPECT_FALSE(view->sidebarHidden());
    EXPECT_FALSE(view->panelHidden());
    model->setSidebarMode(SidebarMode::calendar);
    ASSERT_TRUE(waitFor([&] { return part("calendarPage") != nullptr; }));
    settle();
    EXPECT_TRUE(view->sidebarHidden());
    EXPECT_TRUE(view->panelHidden());
    QQuickItem* page = part("calendarPage");
    EXPECT_NEAR(page->width(), size.width(), 1);
    const QList<QQuickItem*> lines = itemsWith(page, "objectName", "calendarPageLine");
    ASSERT_EQ(lines.size(), 1);
    // The time and the title where the day has room for both, else the title alone, never cut.
    auto* text = lines[0]->property("contentItem").value<QQuickItem*>();
    EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
    EXPECT_TRUE(text->property("text").toString().endsWith("Annual review"));
    if (size.width() == 1100) {
      EXPECT_EQ(text->property("text").toString(), lines[0]->property("text").toString());
    }
    QQuickItem* title = part(page, "calendarDayTitle");
    EXPECT_FALSE(title->property("truncated").toBool());
    EXPECT_TRUE(inSight(title));
  }
  // The commands bring the columns back over the page, without the small calendar beside the big one.
  view->run("sidebar");
  settle();
  EXPECT_FALSE(view->sidebarHidden());
  EXPECT_EQ(find("sidebarCommand")->property("text").toString(), "Hide Sidebar");
  QQuickItem* small = part(find("sidebar"), "compactCalendar");
  EXPECT_TRUE(small == nullptr || !small->isVisible());
  view->run("sidePanel");
  EXPECT_FALSE(view->panelHidden());
  view->run("sidebar");
  EXPECT_TRUE(view->sidebarHidden());
  EXPECT_TRUE(model->preferences().showSidebar());
  model->setSidebarMode(SidebarMode::chats);
  settle();
  EXPECT_FALSE(view->sidebarHidden());
  EXPECT_FALSE(view->panelHidden());
  EXPECT_NE(part(find("sidebar"), "compactCalendar"), nullptr);
}

}  // namespace calendar_views_window_tests
