#pragma once

#include <QFuture>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Base/AppContext.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/Publish.hpp"
#include "Base/SnapshotWriter.hpp"
#include "Calendar/CalendarEvent.hpp"
#include "Calendar/CalendarTexts.hpp"
#include "Calendar/EventStore.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "Calendar/MonthLayout.hpp"
#include "Calendar/TodoExtractor.hpp"
#include "Calendar/TodoItem.hpp"
#include "Calendar/TodoStore.hpp"
#include "CalendarReviews.hpp"
#include "Guard/HideList.hpp"
#include "Models/LLMProvider.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Navigation/Places.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the calendar's and the to-dos' values: X(Type, name, Name, initial value, Publish rule).
// Each becomes a getter, a setter and its change signal; `always` publishes every assignment (the store
// handles have no equality).
#define ORVIK_CALENDAR_VALUES(X)                                                                              \
  X(std::shared_ptr<sundrelane::TodoStore>, todoStore, TodoStore, {}, always)                                 \
  X(std::vector<sundrelane::TodoItem>, todos, Todos, {}, ifChanged)                                           \
  X(std::vector<sundrelane::CalendarEvent>, calendarEvents, CalendarEvents, {}, ifChanged)                    \
  X(std::shared_ptr<sundrelane::EventStore>, calendarStore, CalendarStore, {}, always)                        \
  X(sundrelane::SidebarMode, previousModeBeforeCalendar, PreviousModeBeforeCalendar,                          \
    sundrelane::SidebarMode::chats, ifChanged)                                                                \
  X(std::optional<std::string>, calendarMessage, CalendarMessage, {}, ifChanged)                              \
  X(sundrelane::Date, calendarMonth, CalendarMonth, sundrelane::currentDate(), ifChanged)                     \
  X(sundrelane::Date, calendarSelectedDay, CalendarSelectedDay, sundrelane::currentDate(), ifChanged)         \
  X(std::optional<sundrelane::CalendarEvent>, editingEvent, EditingEvent, {}, ifChanged)                      \
  X(bool, todoBusy, TodoBusy, false, ifChanged)                                                               \
  X(std::optional<std::string>, todoFilter, TodoFilter, {}, ifChanged)                                        \
  X(std::optional<sundrelane::CalendarEvent>, eventDraft, EventDraft, {}, ifChanged)                          \
  X(std::optional<sundrelane::Uuid>, eventDraftTodo, EventDraftTodo, {}, ifChanged)                           \
  X(std::optional<TodoReview>, todoReview, TodoReview, {}, ifChanged)                                         \
  X(std::optional<EventReview>, eventReview, EventReview, {}, ifChanged)                                      \
  X(std::optional<sundrelane::TodoItem>, calendarMoveSuggestion, CalendarMoveSuggestion, {}, ifChanged)

#define ORVIK_CALENDAR_DECLARE_VALUE(Type, name, Name, initial, rule) \
  ORVIK_DECLARE_STATE_VALUE(Type, name, Name, initial)

// The calendar and the to-do list: the events and their one writer, the month and day the calendar views
// show, the event sheet's event, the to-dos and their one writer, the extraction of to-dos and dates with
// the Library model and their reviews, and moving a to-do onto the calendar. Made once from the app's
// context; what it needs of other features (the chats, the Library model, the page shown, the people)
// comes through its Surroundings and setters, and what it does elsewhere leaves through its signals, all
// of which the App connects. Main thread only.
class CalendarState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // A provider and the one model an extraction's requests go to; no provider for a cloud kind without a
  // key, an empty model when none is chosen.
  struct LibraryModel {
    std::shared_ptr<sundrelane::LLMProvider> provider;
    std::string model;
  };
  // What the state reads of the rest of the app. Each may be missing (a test's state): then there is no
  // chat, no page shown, no Library model and an empty hide list.
  struct Surroundings {
    // The chat selected on the chat page, or nullptr.
    std::function<const sundrelane::Conversation*()> selectedChat;
    // The chat with `id`, or nullptr when there is none.
    std::function<const sundrelane::Conversation*(const sundrelane::Uuid&)> findChat;
    // Whether chat `id` may be named outside itself: neither locked nor hidden.
    std::function<bool(const sundrelane::Uuid&)> chatNameable;
    // The Library's provider and model, made afresh for one extraction.
    std::function<QCoro::Task<LibraryModel>()> libraryModel;
    // The hide list, and whether it could not be read (then only a local model may read a text).
    std::function<const sundrelane::HideList*()> hideList;
    std::function<bool()> hideListFailed;
    // The page the sidebar shows.
    std::function<sundrelane::SidebarMode()> place;
  };

  explicit CalendarState(AppContext context, QObject* parent = nullptr);
  ~CalendarState() override;

  ORVIK_STATE_SINGLETON(CalendarState, "orvikCalendarState")

  void setSurroundings(Surroundings surroundings) { around_ = std::move(surroundings); }

  ORVIK_CALENDAR_VALUES(ORVIK_CALENDAR_DECLARE_VALUE)

 public:
  // ---- Start-up ----

  // Takes the stores opened at start; the lists they hold follow with todosRead and calendarRead.
  void openTodos(std::shared_ptr<sundrelane::TodoStore> store) { setTodoStore(std::move(store)); }
  void todosRead(std::vector<sundrelane::TodoItem> todos) { setTodos(std::move(todos)); }
  void openCalendar(std::shared_ptr<sundrelane::EventStore> store) { setCalendarStore(std::move(store)); }
  // The saved calendar, or none when its file could not be read (calendarMessage says so).
  void calendarRead(std::optional<std::vector<sundrelane::CalendarEvent>> events);
  // Secure storage did not open: the calendar and the to-do list live in memory only, which the first
  // change of each says once.
  void storageFailed() { secureStorageFailed_ = true; }

  // ---- What other features tell ----

  // The week's first day as the settings keep it (0: the locale's own).
  std::int64_t weekStart() const noexcept { return weekStart_; }
  void setWeekStart(std::int64_t weekStart);
  Q_SIGNAL void weekStartChanged();
  // The names of the practice mail's people and of the practice friends, for assignablePeople.
  void setPeople(std::vector<std::string> mailPeople, std::vector<std::string> friends);
  Q_SIGNAL void peopleChanged();
  // The chats, the selection or their locks changed: the to-dos' origins and the extraction's chat follow.
  void chatsChanged() { emit chatsMoved(); }
  Q_SIGNAL void chatsMoved();

  // ---- The calendar ----

  // The calendar of this computer's time zone and locale, whose weeks start as weekStart says (the
  // locale's own first weekday for 0).
  sundrelane::LocalCalendar appCalendar() const;
  // The occurrences on the local day holding `day`, in the calendar's order.
  std::vector<sundrelane::EventOccurrence> occurrences(sundrelane::Date day) const;
  // Puts `event` in place of the event with its id, or appends it, and saves the calendar.
  void saveEvent(sundrelane::CalendarEvent event);
  // Removes every event with `id` (a whole series) and saves the calendar, also when none was removed.
  void deleteEvent(const sundrelane::Uuid& id);
  // Today's sentence: the occurrences of today and the open to-dos (CalendarMath::daySummary).
  std::string todaySummary() const;
  // Whether a calendar write runs or waits.
  bool isWritingCalendar() const noexcept { return calendarWriter_.isIdle() == false; }
  // The page of calendarMonth under appCalendar(): its grid days with their occurrences, from one
  // expansion kept until the events, the month, the week start or the time zone change.
  std::shared_ptr<const sundrelane::MonthLayout> shownMonth() const;
  // Opens the event sheet on the saved event with `id` as it is stored (a series with its first start),
  // so the whole event is edited; nothing for an unknown id.
  void openEvent(const sundrelane::Uuid& id);
  // The full calendar in place of the page shown, or, while it shows, back to the page shown before it.
  void toggleFullCalendar();
  // Whether the event sheet has an event to show (a draft or an opened event); closing it drops both.
  bool eventSheetOpen() const noexcept { return eventDraft_.has_value() || editingEvent_.has_value(); }
  void closeEventSheet();

  // ---- The to-do list ----

  // Saves the whole list through the list's one writer (the newest list is the last written); a failure
  // is reported. Without a store, says once a run that changes are not kept.
  // Gives the write's outcome, or nothing without a store.
  std::optional<QFuture<std::optional<JobError>>> persistTodos();
  bool isWritingTodos() const noexcept { return todoWriter_.isIdle() == false; }
  // Puts `text`, trimmed of spaces and line breaks at both ends, at the top of the list as the user's own
  // to-do and saves; nothing for blank text.
  void addTodo(const std::string& text);
  // Puts `item` first in the list and saves.
  void addTodo(sundrelane::TodoItem item);
  // Flips `done` of the first to-do with `id` and saves; nothing for an unknown id.
  void toggleTodo(const sundrelane::Uuid& id);
  // Removes every to-do with `id` and saves, also when none was removed.
  void deleteTodo(const sundrelane::Uuid& id);
  // Removes every done to-do and saves.
  void clearCompletedTodos();
  // Gives the first to-do with `id` to `name` trimmed (none or blank: the user again) and saves.
  void assign(const sundrelane::Uuid& id, std::optional<std::string> name);
  // The names to offer when giving a to-do to someone: the assignees, the first word of each practice mail
  // person's name, the practice friends' names; the first written form of a name kept (case aside), then
  // sorted by character code.
  std::vector<std::string> assignablePeople() const;
  // Where a to-do shows it came from: the line under it (none without a source, or when its chat is gone)
  // and the chat that line goes back to. A chat is named, from its title as it is now, only while it is
  // neither locked nor hidden; the line of any other chat's to-do names none (fromHiddenChat).
  struct TodoOrigin {
    std::optional<std::string> line;
    std::optional<sundrelane::Uuid> chat;
  };
  TodoOrigin todoOrigin(const sundrelane::TodoItem& item) const;
  // Drops the source kept with chat `chatID`'s to-dos, and saves the list when one had it.
  void forgetChatTitleOnTodos(const sundrelane::Uuid& chatID);
  // Asks for conversation `id` on the chat page (conversationWanted), or says that it is gone.
  void openConversation(const sundrelane::Uuid& id);
  // The add field of the to-do panel is to take the keyboard focus.
  void focusTodoField() { emit todoFocusTokenChanged(); }
  Q_SIGNAL void todoFocusTokenChanged();

  // ---- Extraction ----

  // Whether the selected chat has messages and no extraction runs.
  bool canExtract() const;
  // Proposes to-dos from the selected chat with the Library model into todoReview. Nothing without a chat,
  // for a chat without messages or while an extraction runs; an incognito chat gets its sentence as an
  // error. The side panel is asked to show its To-do tab; todoBusy holds while the model reads.
  void extractTodos();
  // The same from a text (a note, a mail thread, a friend chat) titled `title`; nothing for blank text.
  void extractTodos(const std::string& text, const std::string& title);
  // Proposes calendar events from the selected chat into eventReview, as extractTodos (the incognito
  // sentence comes even while an extraction runs); the side panel is not touched.
  void extractEvents();
  void extractEvents(const std::string& text, const std::string& title);
  // Whether a window shows the review sheets and the event sheet. Until one does, a review that is ready
  // also says in a notice how much was found and that nothing was added, and "Move…" saves the event as
  // drafted. Plain field.
  bool calendarSheetsShown = false;

  // Closes the to-do review and adds the `accepting` proposals (trimmed; blank ones skipped) at the top of
  // the list in review order, each saved, with the "Added N" notice; nothing more when none is accepted.
  void applyTodoReview(const TodoReview& review, const std::vector<sundrelane::TodoExtractor::Proposed>& accepting);
  // Closes the event review and saves one event per accepted proposal, noted "From “<source>”".
  void applyEventReview(const EventReview& review, const std::vector<sundrelane::ProposedEvent>& accepting);

  // ---- Moving a to-do onto the calendar ----

  // The message `message` is being sent: a message that names an open to-do with the word calendar
  // offers to move it (calendarMoveSuggestion), any other withdraws the offer.
  void messageSent(const std::string& message);
  // Drafts an event from to-do `id` (eventDraft, eventDraftTodo) and clears calendarMoveSuggestion; the
  // to-do stays until the event is saved. Nothing for an unknown id.
  void moveTodoToCalendar(const sundrelane::Uuid& id);
  // "Move…" of the chat's suggestion: drafts the suggested to-do's event, or, when that to-do is no longer
  // on the list, clears the suggestion and says so.
  void moveSuggestedTodo();
  // Saves the event draft as it is and closes it (what the event sheet's Save does), then finishes it.
  void commitEventDraft();
  // After the event sheet for the draft closed: once the event with `eventID` is in the calendar and its
  // write succeeded, the to-do it was drafted from leaves the list with "Moved to your calendar."; a
  // cancelled or failed save keeps the to-do. eventDraftTodo is cleared either way.
  QCoro::Task<> finishEventDraft(sundrelane::Uuid eventID);

  // ---- What it does elsewhere, for the App to carry out ----

  // The page `mode` is to be shown.
  Q_SIGNAL void placeWanted(sundrelane::SidebarMode mode);
  // The chat page is to show conversation `id`.
  Q_SIGNAL void conversationWanted(const sundrelane::Uuid& id);
  // The side panel is to show its To-do tab.
  Q_SIGNAL void todoPanelWanted();

 private:
  struct ExtractionModel;
  // What one write of the list or the calendar writes, and with which store.
  using TodoWrite = std::pair<std::shared_ptr<sundrelane::TodoStore>, std::vector<sundrelane::TodoItem>>;
  using CalendarWrite = std::pair<std::shared_ptr<sundrelane::EventStore>, std::vector<sundrelane::CalendarEvent>>;
  static SnapshotWriter<TodoWrite> todoWriterFor(CalendarState* state);
  static SnapshotWriter<CalendarWrite> calendarWriterFor(CalendarState* state);
  // Makes the Library provider and checks the model and the hide list; on a stop reports its sentence and
  // gives nothing.
  QCoro::Task<std::optional<ExtractionModel>> chooseExtractionModel(sundrelane::CalendarTexts::Finding finding);
  QCoro::Task<> extractTodosFrom(sundrelane::Conversation conversation, std::optional<sundrelane::Uuid> sourceID);
  QCoro::Task<> extractEventsFrom(sundrelane::Conversation conversation);
  std::string extractionError(const JobError& error, sundrelane::CalendarTexts::Finding finding,
                              const sundrelane::LLMProvider& provider, const std::string& model) const;
  // The notice of a review made while no sheet shows it.
  void noteWaitingReview(sundrelane::CalendarTexts::Finding finding, std::size_t count, const std::string& title);
  void persistCalendar();
  const sundrelane::Conversation* selectedChat() const;

  AppContext context_;
  Surroundings around_;
  std::int64_t weekStart_ = 0;
  std::vector<std::string> mailPeople_;
  std::vector<std::string> friends_;
  SnapshotWriter<TodoWrite> todoWriter_ = todoWriterFor(this);
  SnapshotWriter<CalendarWrite> calendarWriter_ = calendarWriterFor(this);
  // The outcome of the newest calendar write asked for; none while the calendar is kept in memory only.
  std::optional<QFuture<std::optional<JobError>>> lastCalendarWrite_;
  bool secureStorageFailed_ = false;
  bool todosNotKeptSaid_ = false;
  bool calendarNotKeptSaid_ = false;
  // shownMonth's page and what it was laid out for; dropped when the events change.
  struct ShownMonth {
    sundrelane::LocalDay month;
    int firstWeekday = 0;
    std::string zone;
    std::shared_ptr<const sundrelane::MonthLayout> layout;
  };
  mutable std::optional<ShownMonth> shownMonth_;
};

}  // namespace orvik
