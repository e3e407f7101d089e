/*
 * Edits a private copy of one calendar event and writes it back only on save. follow() takes the
 * copy from the model's draft or its opened event, the setters change it through edit(), and
 * save(), remove() and cancel() all end in close(), which clears the model's draft or opened event
 * and empties the sheet. The repeat end lives beside the copy in hasUntil_ and until_, and is
 * merged in by EventSheetRules::saved at save time. One signal, eventChanged, covers nearly every
 * property, because a change to one field can alter what others show.
 */
#include "EventEditView.hpp"

#include <algorithm>
#include <chrono>

#include "AppModel/QmlValue.hpp"
#include "Calendar/EventSheetRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Both conversions work in whole milliseconds since the epoch; anything finer in a Date is dropped
// on the way to QDateTime.
QDateTime local(Date date) {
  return QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

Date fromLocal(const QDateTime& date) { return Date{std::chrono::milliseconds{date.toMSecsSinceEpoch()}}; }

}  // namespace

EventEditView::EventEditView(QObject* parent) : QObject(parent) {}

void EventEditView::setModel(CalendarState* object) {
  // Connections are made only after follow() returns true, so a call it turns down adds no second
  // set of handlers.
  if (!model_.follow(object)) return;
  model_.on(&CalendarState::eventDraftChanged, this, &EventEditView::follow);
  model_.on(&CalendarState::editingEventChanged, this, &EventEditView::follow);
  // Wired straight to the signal: isNew() searches the saved events, so it can change while the
  // working copy stays as it is.
  model_.on(&CalendarState::calendarEventsChanged, this, &EventEditView::eventChanged);
  emit modelChanged();
  follow();
}

void EventEditView::follow() {
  // A draft made outside the calendar comes first; else the event a calendar view opened.
  const std::optional<CalendarEvent> draft =
      !model_ ? std::nullopt : model_->eventDraft() ? model_->eventDraft() : model_->editingEvent();
  // The working copy is made once per draft; later changes of the same draft are the sheet's own.
  if (draft && event_ && draft->id == event_->id) return;
  // Taken before event_ is replaced, so that going from one event straight to another announces
  // new contents but not a sheet opening or closing.
  const bool wasShown = shown();
  event_ = draft;
  hasUntil_ = draft && draft->repeatUntil.has_value();
  // Without a stored last day the picker starts from the current date, though hasUntil_ stays
  // false and the date has no effect until it is turned on.
  until_ = draft && draft->repeatUntil ? *draft->repeatUntil : currentDate();
  emit eventChanged();
  if (wasShown != shown()) emit shownChanged();
}

template <class Edit>
void EventEditView::edit(Edit&& change) {
  // Without an event a change is dropped silently and no signal goes out, so the setters need no
  // check of their own.
  if (!event_) return;
  std::forward<Edit>(change)(*event_);
  emit eventChanged();
}

bool EventEditView::isNew() const {
  if (!model_ || !event_) return true;
  const auto& events = model_->calendarEvents();
  return std::none_of(events.begin(), events.end(), [&](const CalendarEvent& e) { return e.id == event_->id; });
}

QString EventEditView::title() const { return event_ ? qmlvalue::text(event_->title) : QString(); }

void EventEditView::setTitle(const QString& title) {
  // Comparing with the shown value first keeps a field that writes back what it just read from
  // raising eventChanged again. The other setters do the same.
  if (title != this->title()) edit([&](CalendarEvent& e) { e.title = title.toStdString(); });
}

void EventEditView::setAllDay(bool allDay) {
  if (allDay != this->allDay()) edit([&](CalendarEvent& e) { e.allDay = allDay; });
}

QDateTime EventEditView::start() const { return event_ ? local(event_->start) : QDateTime(); }

void EventEditView::setStart(const QDateTime& start) {
  if (start.isValid() && start != this->start()) edit([&](CalendarEvent& e) { e.start = fromLocal(start); });
}

QDateTime EventEditView::end() const {
  if (!event_ || !model_) return {};
  const LocalCalendar calendar = model_->appCalendar();
  // A timed event may not appear to end before its start: with a start at 10:00 and an end at
  // 09:00, 10:00 is shown. For an all-day event the limit is the start of its first day, since its
  // shown end is a day and not a time. Only the shown value is raised; the stored end stays.
  const Date earliest = event_->allDay ? calendar.startOfDay(event_->start) : event_->start;
  return local(std::max(EventSheetRules::shownEnd(*event_, calendar), earliest));
}

void EventEditView::setEnd(const QDateTime& end) {
  if (!end.isValid() || end == this->end() || !model_) return;
  const LocalCalendar calendar = model_->appCalendar();
  // The picker's value passes through storedEnd, the counterpart of shownEnd in end(), because an
  // all-day event's shown last day is not its stored end. The rule applied follows the copy's
  // current allDay.
  edit([&](CalendarEvent& e) { e.end = EventSheetRules::storedEnd(fromLocal(end), e.allDay, calendar); });
}

QStringList EventEditView::repeatTitles() const {
  QStringList out;
  for (const EventRepeat rule : allEventRepeats) out.append(qmlvalue::text(sundrelane::title(rule)));
  return out;
}

int EventEditView::repeatIndex() const {
  if (!event_) return 0;
  // The position in allEventRepeats is the picker index, because repeatTitles() lists the same
  // array in the same order.
  return static_cast<int>(std::find(allEventRepeats.begin(), allEventRepeats.end(), event_->repeatRule) -
                          allEventRepeats.begin());
}

void EventEditView::setRepeatIndex(int index) {
  if (index < 0 || index >= static_cast<int>(allEventRepeats.size()) || index == repeatIndex()) return;
  edit([&](CalendarEvent& e) { e.repeatRule = allEventRepeats[static_cast<std::size_t>(index)]; });
}

void EventEditView::setHasUntil(bool hasUntil) {
  if (!event_ || hasUntil == hasUntil_) return;
  // Only the switch changes; until_ is kept, so turning the end of repeats off and on again brings
  // back the chosen day.
  hasUntil_ = hasUntil;
  emit eventChanged();
}

QDateTime EventEditView::until() const { return local(until_); }

void EventEditView::setUntil(const QDateTime& until) {
  if (!event_ || !until.isValid() || until == this->until()) return;
  until_ = fromLocal(until);
  emit eventChanged();
}

QString EventEditView::location() const { return event_ ? qmlvalue::text(event_->location) : QString(); }

void EventEditView::setLocation(const QString& location) {
  if (location != this->location()) edit([&](CalendarEvent& e) { e.location = location.toStdString(); });
}

QString EventEditView::notes() const { return event_ ? qmlvalue::text(event_->notes) : QString(); }

void EventEditView::setNotes(const QString& notes) {
  if (notes != this->notes()) edit([&](CalendarEvent& e) { e.notes = notes.toStdString(); });
}

bool EventEditView::lastDayRefused() const {
  // A last day counts only while the event repeats and the switch is on; otherwise an early until_
  // left from before does not block saving.
  return event_ && model_ && event_->repeatRule != EventRepeat::none && hasUntil_ &&
         EventSheetRules::lastDayBeforeStart(until_, event_->start, model_->appCalendar());
}

bool EventEditView::canSave() const { return event_ && EventSheetRules::canSave(event_->title) && !lastDayRefused(); }

void EventEditView::save() {
  if (!canSave()) return;
  model_->saveEvent(EventSheetRules::saved(*event_, hasUntil_, until_, model_->appCalendar()));
  close();
}

void EventEditView::remove() {
  if (!event_ || !model_) return;
  model_->deleteEvent(event_->id);
  close();
}

void EventEditView::cancel() { close(); }

void EventEditView::close() {
  if (!event_ || !model_) return;
  // Copied first, because clearing the draft below can signal follow(), which replaces event_
  // while this method is still running.
  const Uuid id = event_->id;
  // The draft is finished whichever way the sheet closes: a saved event takes its to-do off the list.
  if (model_->eventDraft() && model_->eventDraft()->id == id) {
    // The draft is cleared before finishEventDraft, which therefore gets the id and not the draft.
    // Comparing ids first leaves alone a draft or opened event other than the one in the sheet.
    model_->setEventDraft(std::nullopt);
    model_->finishEventDraft(id);
  } else if (model_->editingEvent() && model_->editingEvent()->id == id) {
    model_->setEditingEvent(std::nullopt);
  }
  event_.reset();
  emit eventChanged();
  emit shownChanged();
}

}  // namespace orvik
