// The calendar's operations: the day's occurrences, saving and deleting events with a write of the whole
// calendar behind every change, and today's sentence.
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Calendar/CalendarMath.hpp"
#include "Calendar/CalendarViewRules.hpp"

namespace orvik {

using namespace sundrelane;

LocalCalendar AppModel::appCalendar() const {
  return LocalCalendar(QTimeZone::systemTimeZoneId().toStdString(), QLocale::system().name().toStdString(),
                       CalendarViewRules::firstWeekday(preferences_.weekStart()));
}

std::shared_ptr<const MonthLayout> AppModel::shownMonth() const {
  const LocalCalendar calendar = appCalendar();
  const LocalDay month = calendar.localDay(calendarMonth_);
  // Any day of the same month lays out the same page.
  const auto same = [&](const ShownMonth& shown) {
    return shown.month.year == month.year && shown.month.month == month.month &&
           shown.firstWeekday == calendar.firstWeekday() && shown.zone == calendar.timeZoneID();
  };
  if (!shownMonth_ || !same(*shownMonth_))
    shownMonth_ = ShownMonth{month, calendar.firstWeekday(), calendar.timeZoneID(),
                             std::make_shared<const MonthLayout>(layOutMonth(calendarMonth_, calendarEvents_, calendar))};
  return shownMonth_->layout;
}

void AppModel::openEvent(const Uuid& id) {
  const auto found = std::find_if(calendarEvents_.begin(), calendarEvents_.end(), [&](const CalendarEvent& e) { return e.id == id; });
  if (found != calendarEvents_.end()) setEditingEvent(*found);
}

void AppModel::toggleFullCalendar() {
  if (sidebarMode() == SidebarMode::calendar) {
    setSidebarMode(previousModeBeforeCalendar());
  } else {
    setPreviousModeBeforeCalendar(sidebarMode());
    setSidebarMode(SidebarMode::calendar);
  }
}

SnapshotWriter<AppModel::CalendarWrite> AppModel::calendarWriterFor(AppModel* model) {
  return SnapshotWriter<CalendarWrite>(
      [](const CalendarWrite& write) { write.first->save(CalendarState{CalendarState::currentVersion, write.second}); },
      [model](const JobError& error) {
        model->setCalendarMessage(CalendarTexts::saveFailed(CalendarTexts::Finding::dates, error.exception(), error.sentence()));
      });
}

std::vector<EventOccurrence> AppModel::occurrences(Date day) const {
  return CalendarMath::occurrencesOn(day, calendarEvents_, appCalendar());
}

void AppModel::saveEvent(CalendarEvent event) {
  EventList events = calendarEvents_;
  const auto same = std::find_if(events.begin(), events.end(), [&](const CalendarEvent& e) { return e.id == event.id; });
  if (same != events.end()) *same = std::move(event);
  else events.push_back(std::move(event));
  setCalendarEvents(std::move(events));
  persistCalendar();
}

void AppModel::deleteEvent(const Uuid& id) {
  EventList events = calendarEvents_;
  std::erase_if(events, [&](const CalendarEvent& e) { return e.id == id; });
  setCalendarEvents(std::move(events));
  persistCalendar();
}

std::string AppModel::todaySummary() const {
  const auto open = std::count_if(todos_.begin(), todos_.end(), [](const TodoItem& item) { return !item.done; });
  return CalendarMath::daySummary(static_cast<std::int64_t>(occurrences(currentDate()).size()), open);
}

void AppModel::persistCalendar() {
  if (!calendarStore_) {
    // Without secure storage the calendar lives in memory, which the user is told once.
    if (secureStorageFailed_ && !calendarNotKeptSaid_) {
      setCalendarMessage(std::string(CalendarTexts::calendarNotKept));
      calendarNotKeptSaid_ = true;
    }
    lastCalendarWrite_.reset();
    return;
  }
  lastCalendarWrite_ = calendarWriter_.write({calendarStore_, calendarEvents_});
}

}  // namespace orvik
