#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Base/StateLink.hpp"
#include "CalendarState.hpp"
#include "Calendar/CalendarEvent.hpp"

namespace orvik {

// The event sheet's working copy of the event being made or changed, and its three ways out. It edits the
// model's event draft (eventDraft, such as a to-do on its way to the calendar), or else the event a
// calendar view opened (editingEvent); nothing reaches the calendar before Save. Whichever way the sheet
// closes, a draft is finished (finishEventDraft) and a view's event let go.
// Dates are local date-times; an all-day event's end is shown as its last day. Main thread only.
class EventEditView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::CalendarState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  // No saved event has the working copy's id.
  Q_PROPERTY(bool isNew READ isNew NOTIFY eventChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY eventChanged)
  Q_PROPERTY(bool allDay READ allDay WRITE setAllDay NOTIFY eventChanged)
  Q_PROPERTY(QDateTime start READ start WRITE setStart NOTIFY eventChanged)
  // What the Ends picker shows and sets: never before the start (its day, for an all-day event).
  Q_PROPERTY(QDateTime end READ end WRITE setEnd NOTIFY eventChanged)
  // The rules in picker order, by their titles, and the working copy's.
  Q_PROPERTY(QStringList repeatTitles READ repeatTitles CONSTANT)
  Q_PROPERTY(int repeatIndex READ repeatIndex WRITE setRepeatIndex NOTIFY eventChanged)
  Q_PROPERTY(bool hasUntil READ hasUntil WRITE setHasUntil NOTIFY eventChanged)
  Q_PROPERTY(QDateTime until READ until WRITE setUntil NOTIFY eventChanged)
  Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY eventChanged)
  Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY eventChanged)
  // The title is not blank and no last day of repeats before the start is chosen.
  Q_PROPERTY(bool canSave READ canSave NOTIFY eventChanged)
  // The chosen last day of repeats lies before the start's day, so Save is refused with a line saying why.
  Q_PROPERTY(bool lastDayRefused READ lastDayRefused NOTIFY eventChanged)

 public:
  explicit EventEditView(QObject* parent = nullptr);

  CalendarState* model() const { return model_.get(); }
  void setModel(CalendarState* model);

  bool shown() const { return event_.has_value(); }
  bool isNew() const;
  QString title() const;
  void setTitle(const QString& title);
  bool allDay() const { return event_ && event_->allDay; }
  void setAllDay(bool allDay);
  QDateTime start() const;
  void setStart(const QDateTime& start);
  QDateTime end() const;
  void setEnd(const QDateTime& end);
  QStringList repeatTitles() const;
  int repeatIndex() const;
  void setRepeatIndex(int index);
  bool hasUntil() const noexcept { return hasUntil_; }
  void setHasUntil(bool hasUntil);
  QDateTime until() const;
  void setUntil(const QDateTime& until);
  QString location() const;
  void setLocation(const QString& location);
  QString notes() const;
  void setNotes(const QString& notes);
  bool canSave() const;
  bool lastDayRefused() const;

  // Stores the working copy as the save rules make it (EventSheetRules::saved) and closes the sheet;
  // nothing while Save is not allowed.
  Q_INVOKABLE void save();
  // Deletes the saved event with the working copy's id and closes the sheet.
  Q_INVOKABLE void remove();
  // Closes the sheet; nothing is stored.
  Q_INVOKABLE void cancel();

 signals:
  void modelChanged();
  void shownChanged();
  void eventChanged();

 private:
  void follow();
  void close();
  template <class Edit>
  void edit(Edit&& change);

  StateLink<CalendarState> model_;
  std::optional<sundrelane::CalendarEvent> event_;
  bool hasUntil_ = false;
  sundrelane::Date until_{};
};

}  // namespace orvik
