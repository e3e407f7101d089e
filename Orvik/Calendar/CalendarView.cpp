/*
 * Turns the calendar state's month and selected day into rows and titles for the calendar views,
 * and passes the user's actions back to that state. Data goes one way: a change of the events,
 * month, selected day or week start runs refresh, which fills the month cells, the day's rows and
 * the titles and then emits changed. The actions alter only the state, whose signals bring the
 * result back through refresh. Cell numbers given to the actions index days_, which the last
 * refresh filled together with the cells.
 */
#include "CalendarView.hpp"

#include <QLocale>

#include <algorithm>
#include <chrono>

#include "AppModel/QmlValue.hpp"
#include "Calendar/CalendarMath.hpp"
#include "Calendar/CalendarSheetTexts.hpp"
#include "Calendar/CalendarViewRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

QString calendarWord(std::string_view key) { return qmlvalue::text(CalendarSheetTexts::word(key)); }


QString titleOf(const CalendarEvent& event) {
  return event.title.empty() ? calendarWord("untitled") : qmlvalue::text(event.title);
}

// Gives nothing for text that is no valid id, so open and remove then do nothing.
std::optional<Uuid> idOf(const QString& text) { return Uuid::parse(text.toStdString()); }

}  // namespace

// An index without a row and a role not listed here both give an invalid QVariant.
QVariant MonthCells::data(const QModelIndex& index, int role) const {
  const MonthCell* cell = rowAt(index);
  if (!cell) return {};
  switch (role) {
    case NumberRole: return cell->number;
    case InMonthRole: return cell->inMonth;
    case TodayRole: return cell->today;
    case SelectedRole: return cell->selected;
    case BusyRole: return cell->busy;
    case LabelRole: return cell->label;
    case LinesRole: return cell->lines;
    case MoreRole: return cell->more;
    default: return {};
  }
}

// QML reaches a role only by its name here, so a role added to data needs an entry in this table
// too.
QHash<int, QByteArray> MonthCells::roleNames() const {
  return {{NumberRole, "number"}, {InMonthRole, "inMonth"}, {TodayRole, "today"}, {SelectedRole, "selected"},
          {BusyRole, "busy"},     {LabelRole, "label"},     {LinesRole, "lines"}, {MoreRole, "more"}};
}

// EventRole gives the id of the event, not of the occurrence, which is the form open and remove
// parse.
QVariant DayRows::data(const QModelIndex& index, int role) const {
  const DayRow* row = rowAt(index);
  if (!row) return {};
  switch (role) {
    case EventRole: return row->event;
    case TitleRole: return row->title;
    case TimeRole: return row->time;
    case SpanRole: return row->span;
    case LocationRole: return row->location;
    case NotesRole: return row->notes;
    case RepeatsRole: return row->repeats;
    default: return {};
  }
}

QHash<int, QByteArray> DayRows::roleNames() const {
  return {{EventRole, "event"}, {TitleRole, "title"}, {TimeRole, "time"},      {SpanRole, "span"},
          {LocationRole, "location"}, {NotesRole, "notes"}, {RepeatsRole, "repeats"}};
}

CalendarView::CalendarView(QObject* parent) : QObject(parent) {
  // Single shot because the time to the next midnight differs from day to day; refresh starts it
  // anew on each run.
  midnight_.setSingleShot(true);
  connect(&midnight_, &QTimer::timeout, this, &CalendarView::refresh);
}

void CalendarView::setModel(CalendarState* object) {
  // Setting the model already followed stops here, so its signals are not connected a second time.
  if (!model_.follow(object)) return;
  for (auto changed : {&CalendarState::calendarEventsChanged, &CalendarState::calendarMonthChanged,
                       &CalendarState::calendarSelectedDayChanged, &CalendarState::weekStartChanged})
    model_.on(changed, this, &CalendarView::refresh);
  emit modelChanged();
  refresh();
}

void CalendarView::setFullPage(bool fullPage) {
  if (fullPage == fullPage_) return;
  // Chooses the form of the weekday names and which kind of event newEvent prepares; without a
  // model it is kept for the first refresh.
  fullPage_ = fullPage;
  refresh();
}

void CalendarView::refresh() {
  if (!model_) return;
  const CalendarState& m = *model_;
  const LocalCalendar calendar = m.appCalendar();
  LocalCalendar::Cursor cursor(calendar);
  // Read once, so that the marked cell, today's title and the midnight timer agree even when the
  // day turns during this run.
  const Date now = currentDate();
  const LocalDay today = cursor.localDay(now);
  const LocalDay shown = cursor.localDay(m.calendarMonth());
  const LocalDay selected = cursor.localDay(m.calendarSelectedDay());
  const QLocale locale = QLocale::system();

  // The names are worded again only when what they name changed.
  const Words key{calendar.timeZoneID(), calendar.localeID(), calendar.firstWeekday(), fullPage_, today, shown, selected};
  // The zone and the locale affect all the names, so a change of either drops the whole key and
  // each check below words its part again. Selecting another day of the same month leaves the key
  // in place, and only the two titles of the selected day are made anew.
  if (words_ && (words_->zone != key.zone || words_->locale != key.locale)) words_.reset();
  // Hours and minutes in the locale's own hour cycle.
  const LocalCalendar::Formatter shortTime(calendar, "jmm");
  const auto timeOf = [&](Date date) { return qmlvalue::text(shortTime(date)); };
  if (!words_ || words_->month != shown)
    monthTitle_ = qmlvalue::text(CalendarViewRules::monthTitle(m.calendarMonth(), calendar));
  if (!words_ || words_->today != today)
    todayTitle_ = qmlvalue::text(CalendarMath::foldedTitle(now, calendar, calendar.localeID()));
  if (!words_ || words_->selected != selected) {
    selectedTitle_ = qmlvalue::text(CalendarMath::foldedTitle(m.calendarSelectedDay(), calendar, calendar.localeID()));
    agendaTitle_ = qmlvalue::text(CalendarViewRules::dayTitle(m.calendarSelectedDay(), calendar));
  }
  if (!words_ || words_->firstWeekday != key.firstWeekday || words_->fullPage != key.fullPage) {
    weekdays_.clear();
    for (const std::string& name : CalendarViewRules::weekdayNames(calendar, !fullPage_)) weekdays_.append(qmlvalue::text(name));
  }
  words_ = key;

  const std::shared_ptr<const MonthLayout> page = m.shownMonth();
  days_ = page->days;
  std::vector<MonthCell> cells;
  cells.reserve(days_.size());
  for (std::size_t i = 0; i < days_.size(); ++i) {
    const LocalDay day = cursor.localDay(days_[i]);
    MonthCell cell;
    // Made from the day's time rather than its position, so a day keeps its key when another month
    // puts it in a different cell.
    cell.key = QString::number(std::chrono::floor<std::chrono::seconds>(days_[i]).time_since_epoch().count());
    cell.number = day.day;
    // False for the neighbouring months' days that fill the grid: on the page of January 2026, 31
    // December 2025 differs in both year and month.
    cell.inMonth = day.year == shown.year && day.month == shown.month;
    cell.today = day == today;
    cell.selected = day == selected;
    cell.busy = page->busy(i);
    // Built from the local day's own numbers, so no time zone conversion can shift the date.
    cell.label = locale.toString(QDate(day.year, day.month, day.day), QLocale::LongFormat);
    const auto& positions = page->byDay[i];
    // The positions index the page's one list of occurrences, not a list of this day's own.
    for (std::size_t k = 0; k < std::min(positions.size(), linesPerCell); ++k) {
      const EventOccurrence& o = page->occurrences[positions[k]];
      const QString text = o.event.allDay ? titleOf(o.event) : timeOf(o.start) + QLatin1Char(' ') + titleOf(o.event);
      cell.lines.append(QVariantMap{{QStringLiteral("text"), text},
                                     {QStringLiteral("title"), titleOf(o.event)},
                                     {QStringLiteral("event"), qmlvalue::text(o.event.id.string())}});
    }
    // Counted from all of the day's occurrences, not from the lines added above.
    if (const std::int64_t more = moreCount(positions.size()); more > 0)
      cell.more = calendarWord("more").arg(more);
    cells.push_back(std::move(cell));
  }
  cells_.show(std::move(cells));

  // The selected day's list comes from the page when the day is on it.
  const std::ptrdiff_t at = page->indexOf(cursor.startOfDay(m.calendarSelectedDay()));
  // The selected day can be off the page, since shift moves the month and leaves the selection;
  // the first cell then stands in, and the state is asked for that single day's occurrences.
  focusCell_ = at >= 0 ? static_cast<int>(at) : 0;
  const std::vector<EventOccurrence> occurrences =
      at >= 0 ? page->occurrencesOn(static_cast<std::size_t>(at)) : m.occurrences(m.calendarSelectedDay());
  std::vector<DayRow> rows;
  rows.reserve(occurrences.size());
  const QString allDay = calendarWord("allDay");
  for (const EventOccurrence& o : occurrences) {
    // The occurrence's id comes first and the event's second: occurrences of one series share the
    // event's id.
    rows.push_back(DayRow{qmlvalue::text(o.id()), qmlvalue::text(o.event.id.string()), titleOf(o.event),
                          o.event.allDay ? allDay : timeOf(o.start),
                          o.event.allDay ? allDay : timeOf(o.start) + QStringLiteral(" – ") + timeOf(o.end),
                          qmlvalue::text(o.event.location), qmlvalue::text(o.event.notes),
                          o.event.repeatRule != EventRepeat::none});
  }
  day_.show(std::move(rows));

  if (const std::optional<Date> tomorrow = cursor.startOfNextDay(now)) {
    // Rounded up and given 50 ms more, so the timer does not fire before the new day has begun.
    // With 0.4 ms left this makes 51 ms, which the lower bound raises to 1000.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*tomorrow - now) + std::chrono::milliseconds{50};
    midnight_.start(std::chrono::milliseconds{std::max<std::int64_t>(wait.count(), 1000)});
  }
  // Sent last, so whoever reads the titles, weekdays and focus cell on this signal finds them
  // matching the rows.
  emit changed();
}

void CalendarView::shift(int months) {
  if (!model_) return;
  // A negative count goes back; when the calendar can give no such date, the month stays.
  if (const auto moved = model_->appCalendar().adding(CalendarUnit::month, months, model_->calendarMonth()))
    model_->setCalendarMonth(*moved);
}

void CalendarView::goToToday() {
  if (!model_) return;
  const Date now = currentDate();
  model_->setCalendarMonth(now);
  model_->setCalendarSelectedDay(now);
}

void CalendarView::select(int cell) {
  // Only the selection changes: choosing a neighbouring month's day does not turn the page.
  if (model_ && cell >= 0 && static_cast<std::size_t>(cell) < days_.size())
    model_->setCalendarSelectedDay(days_[static_cast<std::size_t>(cell)]);
}

void CalendarView::newEvent() {
  if (!model_) return;
  const LocalCalendar calendar = model_->appCalendar();
  // Nothing is saved yet; setting the edited event is what makes the state's eventSheetOpen true.
  model_->setEditingEvent(fullPage_ ? CalendarViewRules::pageNewEvent(model_->calendarSelectedDay(), calendar)
                                    : CalendarViewRules::panelNewEvent(model_->calendarSelectedDay(), currentDate(), calendar));
}

void CalendarView::newEventOn(int cell) {
  if (model_ && cell >= 0 && static_cast<std::size_t>(cell) < days_.size())
    model_->setEditingEvent(CalendarViewRules::pageNewEvent(days_[static_cast<std::size_t>(cell)], model_->appCalendar()));
}

void CalendarView::open(const QString& eventID) {
  if (const auto id = idOf(eventID); model_ && id) model_->openEvent(*id);
}

void CalendarView::remove(const QString& eventID) {
  // Deletes by the event's id, so removing one row of a repeating event removes its whole series.
  if (const auto id = idOf(eventID); model_ && id) model_->deleteEvent(*id);
}

void CalendarView::toggleFullSize() {
  if (model_) model_->toggleFullCalendar();
}

}  // namespace orvik
