#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/StateLink.hpp"
#include "CalendarState.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "Base/KeyedRows.hpp"

namespace orvik {

// One day of the month grid, keyed by the day.
struct MonthCell {
  QString key;
  int number = 0;
  bool inMonth = false;
  bool today = false;
  bool selected = false;
  bool busy = false;
  QString label;       // the date in the locale's long style, for screen readers
  QVariantList lines;  // the first occurrences: {"text", "event"} each
  QString more;        // "+N more", or "" when every occurrence has its line

  bool operator==(const MonthCell&) const = default;
};

// The 42 days of the month shown, in grid order. Main thread.
class MonthCells : public orvik::KeyedRows<MonthCell> {
  Q_OBJECT

 public:
  enum Role { NumberRole = Qt::UserRole + 1, InMonthRole, TodayRole, SelectedRole, BusyRole, LabelRole, LinesRole, MoreRole };

  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(std::vector<MonthCell> cells) { replaceRows(std::move(cells)); }
};

// One occurrence of the selected day, keyed by the occurrence.
struct DayRow {
  QString key;
  QString event;  // the event's id
  QString title;  // "Untitled" for an empty title
  QString time;   // "All day" or the start's short time
  QString span;   // "All day" or "start – end"
  QString location;
  QString notes;
  bool repeats = false;

  bool operator==(const DayRow&) const = default;
};

// The occurrences of the selected day, in the day list's order. Main thread.
class DayRows : public orvik::KeyedRows<DayRow> {
  Q_OBJECT

 public:
  enum Role { EventRole = Qt::UserRole + 1, TitleRole, TimeRole, SpanRole, LocationRole, NotesRole, RepeatsRole };

  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(std::vector<DayRow> rows) { replaceRows(std::move(rows)); }
};

// What the calendar panel and the full calendar page show of the model's calendar: the month shown with
// its weekday names and its grid, the selected day's occurrences, and the ways to move through months,
// select days, make, open and delete events. The month and the selected day are the model's
// (calendarMonth, calendarSelectedDay), so both views move together; the grid comes from the model's
// one laid-out page (CalendarState::shownMonth). Main thread.
class CalendarView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::CalendarState* model READ model WRITE setModel NOTIFY modelChanged)
  // The full page's form: short weekday names and new events at 09:00 (the panel: letters, and today's
  // next hour).
  Q_PROPERTY(bool fullPage READ fullPage WRITE setFullPage NOTIFY changed)
  Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
  // Today's long title (the folded panel's header).
  Q_PROPERTY(QString todayTitle READ todayTitle NOTIFY changed)
  // The selected day: its long title (the page's day panel), and weekday, month and day (the agenda).
  Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY changed)
  Q_PROPERTY(QString agendaTitle READ agendaTitle NOTIFY changed)
  Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY changed)
  Q_PROPERTY(QAbstractListModel* cells READ cells CONSTANT)
  Q_PROPERTY(QAbstractListModel* day READ day CONSTANT)
  Q_PROPERTY(int dayCount READ dayCount NOTIFY changed)
  // The grid cell of the selected day, or 0 when the grid lacks it: the one day Tab stops at (the arrow
  // keys move among the others).
  Q_PROPERTY(int focusCell READ focusCell NOTIFY changed)

 public:
  explicit CalendarView(QObject* parent = nullptr);

  CalendarState* model() const { return model_.get(); }
  void setModel(CalendarState* model);
  bool fullPage() const noexcept { return fullPage_; }
  void setFullPage(bool fullPage);
  QString monthTitle() const { return monthTitle_; }
  QString todayTitle() const { return todayTitle_; }
  QString selectedTitle() const { return selectedTitle_; }
  QString agendaTitle() const { return agendaTitle_; }
  QStringList weekdays() const { return weekdays_; }
  QAbstractListModel* cells() { return &cells_; }
  QAbstractListModel* day() { return &day_; }
  int dayCount() const { return day_.rowCount(); }
  int focusCell() const noexcept { return focusCell_; }

  // The month `months` away from the one shown; the selected day stays.
  Q_INVOKABLE void shift(int months);
  // Both the month shown and the selected day to today.
  Q_INVOKABLE void goToToday();
  // Selects grid day `cell`; the month shown stays, also for a day of a neighbouring month.
  Q_INVOKABLE void select(int cell);
  // Opens the event sheet on a new event on the selected day (see CalendarViewRules), or with `cell` on
  // that grid day at 09:00.
  Q_INVOKABLE void newEvent();
  Q_INVOKABLE void newEventOn(int cell);
  // Opens the event sheet on the saved event `eventID` (its whole series).
  Q_INVOKABLE void open(const QString& eventID);
  // Deletes the event `eventID` with all its repeats, at once.
  Q_INVOKABLE void remove(const QString& eventID);
  // The full calendar, or back from it to the page shown before.
  Q_INVOKABLE void toggleFullSize();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void changed();

 private:
  void refresh();

  StateLink<CalendarState> model_;
  bool fullPage_ = false;
  int focusCell_ = 0;
  QString monthTitle_, todayTitle_, selectedTitle_, agendaTitle_;
  QStringList weekdays_;
  MonthCells cells_;
  DayRows day_;
  // What the names above were worded for.
  struct Words {
    std::string zone;
    std::string locale;
    int firstWeekday = 0;
    bool fullPage = false;
    sundrelane::LocalDay today, month, selected;
  };
  std::optional<Words> words_;
  // The grid's days, to turn a cell back into its day.
  std::vector<sundrelane::Date> days_;
  // Redraws at the next local midnight, when today moves on.
  QTimer midnight_;
};

}  // namespace orvik
