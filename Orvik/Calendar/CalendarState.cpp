// The calendar's and the to-do list's operations: the day's occurrences, saving and deleting events with a
// write of the whole calendar behind every change, the list's changes with a write of the whole list, the
// extraction of to-dos and dates with the Library model, applying what the user approved, and moving a
// to-do onto the calendar.
#include "CalendarState.hpp"

#include <QCoroFuture>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <set>

#include "Base/StateSingleton.hpp"
#include "Calendar/CalendarActions.hpp"
#include "Calendar/CalendarMath.hpp"
#include "Calendar/CalendarViewRules.hpp"
#include "Calendar/EventExtractor.hpp"
#include "Guard/PIIDetector.hpp"
#include "Guard/PrivacyGate.hpp"
#include "Platform/Text.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Sending/FriendlyError.hpp"

namespace orvik {

using namespace sundrelane;
using Finding = CalendarTexts::Finding;
using Refusal = CalendarTexts::Refusal;

// What one extraction run needs, settled by chooseExtractionModel before any reading starts: the
// provider and model to ask, the gate built from the hide list as it stood then, and an effort
// that is "none" for a local provider and empty otherwise.
struct CalendarState::ExtractionModel {
  std::shared_ptr<LLMProvider> provider;
  std::string model;
  PrivacyGate privacy;
  std::optional<std::string> effort;
};

namespace {

// A text wrapped as a chat that is never stored: one user message, the text untrimmed.
Conversation wrapped(const std::string& text, const std::string& title) {
  // The id is fresh and belongs to no stored chat, so the callers must not keep it as a source:
  // extractTodos passes no source id for such a text, and the review then carries its title alone.
  return Conversation::make(Uuid::random(), title, currentDate(), Sensitivity::normal,
                            {ChatMessage{Role::user, text, {}, {}}}, std::nullopt, std::nullopt);
}

bool isBlank(const std::string& text) { return Text::trimWhitespaceAndNewlines(text).empty(); }

}  // namespace

// Makes one setter for an entry of the value list. The entry calendarEvents, for example, gives
// setCalendarEvents, which hands calendarEvents_ and calendarEventsChanged to publish under the
// entry's own rule. The capitalised name is a parameter because the preprocessor cannot change a
// letter's case.
#define ORVIK_CALENDAR_DEFINE_VALUE(Type, name, Name, initial, rule)                      \
  void CalendarState::set##Name(Type value) {                                             \
    publish<Publish::rule>(*this, name##_, std::move(value), &CalendarState::name##Changed);   \
  }
ORVIK_CALENDAR_VALUES(ORVIK_CALENDAR_DEFINE_VALUE)
#undef ORVIK_CALENDAR_DEFINE_VALUE

CalendarState::CalendarState(AppContext context, QObject* parent) : QObject(parent), context_(std::move(context)) {
  // The month's page is laid out again for new events.
  connect(this, &CalendarState::calendarEventsChanged, this, [this] { shownMonth_.reset(); });
}

CalendarState::~CalendarState() = default;

// Null when no chat is selected or the hook is not set. The chat stays its owner's, so the
// extractions take a copy of it before they first wait.
const Conversation* CalendarState::selectedChat() const {
  return around_.selectedChat ? around_.selectedChat() : nullptr;
}

// No value means the read failed, while an empty list is a calendar that was read and holds
// nothing. Neither branch writes to the store.
void CalendarState::calendarRead(std::optional<std::vector<CalendarEvent>> events) {
  if (events) setCalendarEvents(std::move(*events));
  else setCalendarMessage("Couldn’t read your saved calendar, so it starts empty. The file was left as it is.");
}

// The laid out month needs no reset here: shownMonth compares the first weekday and lays the page
// out again when it differs.
void CalendarState::setWeekStart(std::int64_t weekStart) {
  if (weekStart == weekStart_) return;
  weekStart_ = weekStart;
  emit weekStartChanged();
}

// Both lists feed assignablePeople, so they are compared together and a change in either or both
// gives one signal.
void CalendarState::setPeople(std::vector<std::string> mailPeople, std::vector<std::string> friends) {
  if (mailPeople == mailPeople_ && friends == friends_) return;
  mailPeople_ = std::move(mailPeople);
  friends_ = std::move(friends);
  emit peopleChanged();
}

// ---- The calendar ----

LocalCalendar CalendarState::appCalendar() const {
  // Built anew at each call from the system's zone and locale and the current week start, so
  // nothing here has to be told when one of them changes.
  return LocalCalendar(QTimeZone::systemTimeZoneId().toStdString(), QLocale::system().name().toStdString(),
                       CalendarViewRules::firstWeekday(weekStart_));
}

// Keeps the last page laid out and gives it again while the year, month, first weekday and zone
// match; changed events drop it through the connection made in the constructor. Going from 3 March
// to 20 March keeps the page, going to 1 April lays out a new one. The shared pointer lets a
// caller go on using a page that has since been replaced.
std::shared_ptr<const MonthLayout> CalendarState::shownMonth() const {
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

// The sheet edits a copy, so the calendar stays as it is until saveEvent. An unknown id opens
// nothing.
void CalendarState::openEvent(const Uuid& id) {
  const auto found = std::find_if(calendarEvents_.begin(), calendarEvents_.end(), [&](const CalendarEvent& e) { return e.id == id; });
  if (found != calendarEvents_.end()) setEditingEvent(*found);
}

// Asks for the move with a signal rather than making it. The place to return to is noted on the
// way in only, so a second toggle does not overwrite it with the calendar itself.
void CalendarState::toggleFullCalendar() {
  const SidebarMode shown = around_.place ? around_.place() : SidebarMode::chats;
  if (shown == SidebarMode::calendar) {
    emit placeWanted(previousModeBeforeCalendar());
  } else {
    // Noted before the signal, so that a handler which runs at once already finds the place to
    // return to.
    setPreviousModeBeforeCalendar(shown);
    emit placeWanted(SidebarMode::calendar);
  }
}

// The sheet serves a new draft as well as an event being changed, so both are cleared. The to-do
// behind a draft stays in eventDraftTodo_, which finishEventDraft reads and clears.
void CalendarState::closeEventSheet() {
  setEventDraft(std::nullopt);
  setEditingEvent(std::nullopt);
}

// Each write carries its store and its own copy of the events, so saving does not read the live
// state. The failure handler does use the bare `state` pointer, so that object must be alive
// whenever it runs.
SnapshotWriter<CalendarState::CalendarWrite> CalendarState::calendarWriterFor(CalendarState* state) {
  return SnapshotWriter<CalendarWrite>(
      [](const CalendarWrite& write) {
        // The full name is needed: inside this class, CalendarState alone means the class itself
        // and not the stored form of the calendar.
        write.first->save(sundrelane::CalendarState{sundrelane::CalendarState::currentVersion, write.second});
      },
      [state](const JobError& error) {
        state->setCalendarMessage(CalendarTexts::saveFailed(Finding::dates, error.exception(), error.sentence()));
      });
}

std::vector<EventOccurrence> CalendarState::occurrences(Date day) const {
  return CalendarMath::occurrencesOn(day, calendarEvents_, appCalendar());
}

// Replaces the event with the same id in its place, or adds it at the end when there is none. The
// change is made on a copy and goes through the setter, so that listeners hear of it.
void CalendarState::saveEvent(CalendarEvent event) {
  std::vector<CalendarEvent> events = calendarEvents_;
  const auto same = std::find_if(events.begin(), events.end(), [&](const CalendarEvent& e) { return e.id == event.id; });
  if (same != events.end()) *same = std::move(event);
  else events.push_back(std::move(event));
  // Must come before persistCalendar, which takes its snapshot from calendarEvents_; the other way
  // round the write would hold the calendar without this change.
  setCalendarEvents(std::move(events));
  persistCalendar();
}

// An id that is not found leaves the events as they were, but the calendar is still written.
void CalendarState::deleteEvent(const Uuid& id) {
  std::vector<CalendarEvent> events = calendarEvents_;
  std::erase_if(events, [&](const CalendarEvent& e) { return e.id == id; });
  setCalendarEvents(std::move(events));
  persistCalendar();
}

// Counts today's occurrences but the open to-dos of the whole list. With 2 occurrences today and 5
// to-dos, 3 of them done, daySummary gets 2 and 2.
std::string CalendarState::todaySummary() const {
  const auto open = std::count_if(todos_.begin(), todos_.end(), [](const TodoItem& item) { return !item.done; });
  return CalendarMath::daySummary(static_cast<std::int64_t>(occurrences(currentDate()).size()), open);
}

// Sends the calendar as it stands now to the writer and keeps the result in lastCalendarWrite_,
// which finishEventDraft waits on before it removes a to-do. With no store and no storage failure
// the change stays in memory without a message.
void CalendarState::persistCalendar() {
  if (!calendarStore_) {
    // Without secure storage the calendar lives in memory, which the user is told once.
    if (secureStorageFailed_ && !calendarNotKeptSaid_) {
      setCalendarMessage(std::string(CalendarTexts::calendarNotKept));
      calendarNotKeptSaid_ = true;
    }
    // A result left from an earlier write would make finishEventDraft judge this change by it.
    // Empty means there is nothing to wait for.
    lastCalendarWrite_.reset();
    return;
  }
  lastCalendarWrite_ = calendarWriter_.write({calendarStore_, calendarEvents_});
}

// ---- The list ----

SnapshotWriter<CalendarState::TodoWrite> CalendarState::todoWriterFor(CalendarState* state) {
  return SnapshotWriter<TodoWrite>([](const TodoWrite& write) { write.first->save(write.second); },
                                   [state](const JobError& error) {
                                     // To-do failures go to the general notice, whereas the
                                     // calendar's go to calendarMessage.
                                     state->context_.report(CalendarTexts::saveFailed(
                                         Finding::todos, error.exception(), error.sentence()));
                                   });
}

std::optional<QFuture<std::optional<JobError>>> CalendarState::persistTodos() {
  if (!todoStore_) {
    // Without secure storage the list lives in memory, which the user is told once.
    if (secureStorageFailed_ && !todosNotKeptSaid_) {
      context_.report(std::string(CalendarTexts::todosNotKept));
      todosNotKeptSaid_ = true;
    }
    return std::nullopt;
  }
  return todoWriter_.write({todoStore_, todos_});
}

void CalendarState::addTodo(const std::string& text) {
  std::string trimmed = Text::trimWhitespaceAndNewlines(text);
  if (trimmed.empty()) return;
  // The three empty values are the source, the chat and the assignee, in the order applyTodoReview
  // passes them: a typed to-do has none of these.
  addTodo(TodoItem::make(std::move(trimmed), std::nullopt, std::nullopt, std::nullopt, currentDate()));
}

// Puts the newest to-do first and takes the item as given; trimming and the check for blank text
// belong to the overload above.
void CalendarState::addTodo(TodoItem item) {
  std::vector<TodoItem> list = todos_;
  list.insert(list.begin(), std::move(item));
  setTodos(std::move(list));
  persistTodos();
}

void CalendarState::toggleTodo(const Uuid& id) {
  const auto found = std::find_if(todos_.begin(), todos_.end(), [&](const TodoItem& item) { return item.id == id; });
  if (found == todos_.end()) return;
  std::vector<TodoItem> list = todos_;
  auto& item = list[static_cast<std::size_t>(found - todos_.begin())];
  item.done = !item.done;
  setTodos(std::move(list));
  persistTodos();
}

void CalendarState::deleteTodo(const Uuid& id) {
  std::vector<TodoItem> list = todos_;
  std::erase_if(list, [&](const TodoItem& item) { return item.id == id; });
  setTodos(std::move(list));
  persistTodos();
}

// Takes the same path as deleteTodo, so the list is written even when no item was done.
void CalendarState::clearCompletedTodos() {
  std::vector<TodoItem> list = todos_;
  std::erase_if(list, [](const TodoItem& item) { return item.done; });
  setTodos(std::move(list));
  persistTodos();
}

// Sets or clears who a to-do is for. " Sam " is kept as "Sam", while no name and a name of spaces
// alone both clear the assignee. An unknown id changes nothing and writes nothing.
void CalendarState::assign(const Uuid& id, std::optional<std::string> name) {
  const auto found = std::find_if(todos_.begin(), todos_.end(), [&](const TodoItem& item) { return item.id == id; });
  if (found == todos_.end()) return;
  std::optional<std::string> trimmed;
  if (name) trimmed = Text::trimWhitespaceAndNewlines(*name);
  if (trimmed && trimmed->empty()) trimmed.reset();
  std::vector<TodoItem> list = todos_;
  list[static_cast<std::size_t>(found - todos_.begin())].assignee = std::move(trimmed);
  setTodos(std::move(list));
  persistTodos();
}

// Says where a to-do came from and, for a chat that may be named and still exists, gives its id as
// well. A to-do without a chat shows its kept source, if it has one.
CalendarState::TodoOrigin CalendarState::todoOrigin(const TodoItem& item) const {
  if (!item.conversationID) {
    if (!item.source) return {};
    return {CalendarTexts::fromSource(*item.source), std::nullopt};
  }
  const Uuid& id = *item.conversationID;
  // Asked before the chat is looked up, so a hidden chat gets the general wording and neither its
  // title nor its id gets out. Without the hook, chats count as nameable.
  if (around_.chatNameable && !around_.chatNameable(id)) return {std::string(CalendarTexts::fromHiddenChat), std::nullopt};
  // A title kept by an older version is not shown: the chat's own is, while the chat is there.
  const Conversation* chat = around_.findChat ? around_.findChat(id) : nullptr;
  if (chat == nullptr) return {};
  return {CalendarTexts::fromSource(chat->title), id};
}

void CalendarState::forgetChatTitleOnTodos(const Uuid& chatID) {
  // Older versions kept the chat's title with its to-dos; a locked chat's title is not kept outside it.
  std::vector<TodoItem> list = todos_;
  bool changed = false;
  for (TodoItem& item : list)
    if (item.conversationID == chatID && item.source) {
      item.source.reset();
      changed = true;
    }
  // Most calls may find nothing to forget, and these skip both the signal and the write.
  if (!changed) return;
  setTodos(std::move(list));
  persistTodos();
}

// Gathers the people in use: assignees first, then the first names from mail, then friends. Names
// that differ only in case are one, and the first spelling met wins. Assignee "ana", mail name
// "Ana Berg" and friend "Bo" leave "ana" and "Bo"; the sort compares bytes, so capitals come first
// and the result is "Bo", "ana".
std::vector<std::string> CalendarState::assignablePeople() const {
  std::vector<std::string> names;
  for (const TodoItem& item : todos_)
    if (item.assignee) names.push_back(*item.assignee);
  for (const std::string& name : mailPeople_) {
    const std::size_t start = name.find_first_not_of(' ');
    // Takes the first word: in "  Ana Berg" the start is 2 and the next space is at 5, so 3
    // characters are taken. With no later space the length is huge and substr stops at the end of
    // the name. A name without any word goes in unchanged.
    names.push_back(start == std::string::npos ? name : name.substr(start, name.find(' ', start) - start));
  }
  names.insert(names.end(), friends_.begin(), friends_.end());
  std::set<std::string> seen;
  std::vector<std::string> kept;
  for (std::string& name : names)
    if (seen.insert(Text::lowercased(name)).second) kept.push_back(std::move(name));
  std::sort(kept.begin(), kept.end());
  return kept;
}

// Checks that the chat still exists before asking for it to be shown, since a to-do keeps its
// chat's id after the chat is gone. A missing lookup hook counts as a missing chat.
void CalendarState::openConversation(const Uuid& id) {
  if (!around_.findChat || around_.findChat(id) == nullptr) {
    context_.report(std::string(CalendarTexts::conversationGone), NoticeContext::info());
    return;
  }
  emit conversationWanted(id);
}

// ---- Extraction ----

bool CalendarState::canExtract() const {
  // Applies the same conditions under which extractTodos returns silently. An incognito chat
  // passes here, because the extraction itself answers that case with a message.
  if (todoBusy_) return false;
  const Conversation* chat = selectedChat();
  return chat != nullptr && !chat->messages.empty();
}

// Gets the Library model and checks that it may be used for this run. An empty result means that
// the refusal has already been reported, or that this object was destroyed during the wait, so
// callers check for the latter first and add no message of their own.
QCoro::Task<std::optional<CalendarState::ExtractionModel>> CalendarState::chooseExtractionModel(Finding finding) {
  QPointer<CalendarState> self(this);
  LibraryModel chosen;
  if (around_.libraryModel) {
    QCoro::Task<LibraryModel> making = around_.libraryModel();
    chosen = co_await making;
    // This object may be destroyed while the model is being fetched, so no member may be touched
    // before this check. The coroutines below do the same after their waits.
    if (!self) co_return std::nullopt;
  }
  auto [provider, model] = std::move(chosen);
  const auto refuse = [&](Refusal refusal) {
    context_.report(CalendarTexts::refusal(refusal, finding));
    return std::nullopt;
  };
  if (!provider) co_return refuse(Refusal::noModel);
  if (model.empty()) co_return refuse(Refusal::noModel);
  // Read now because the provider is moved away in the result below, where its pointer could no
  // longer be asked.
  const bool local = provider->isLocal();
  // When the hide list could not be read, the names to keep back are unknown, so a model that is
  // not local is refused. A local one goes on, with whatever list the hook gives or an empty one.
  if (around_.hideListFailed && around_.hideListFailed() && !local) co_return refuse(Refusal::hideList);
  const HideList* listed = around_.hideList ? around_.hideList() : nullptr;
  const HideList hideList = listed ? *listed : HideList{};
  co_return ExtractionModel{std::move(provider), std::move(model), PrivacyGate(PIIDetector(hideList.findNames, hideList)),
                            local ? std::optional<std::string>("none") : std::nullopt};
}

// Gives the two extraction failures known here their own sentences, worded for to-dos or dates,
// and leaves all other errors to friendlyError, which needs the provider and model that were
// asked.
std::string CalendarState::extractionError(const JobError& error, Finding finding, const LLMProvider& provider,
                                           const std::string& model) const {
  if (error.is<KBUpdateError>([](const KBUpdateError& e) {
        return e.kind() == KBUpdateError::Case::sensitiveConversationRequiresLocalModel;
      }))
    return CalendarTexts::refusal(Refusal::privateChat, finding);
  if (error.is<KBUpdateError>([](const KBUpdateError& e) { return e.kind() == KBUpdateError::Case::noUsableResponse; }))
    return CalendarTexts::refusal(Refusal::unusable, finding);
  return friendlyError(error.exception(), provider, model, false);
}

void CalendarState::noteWaitingReview(Finding finding, std::size_t count, const std::string& title) {
  // With the sheets shown, a set review opens its own sheet; without them this notice is how the
  // user learns that proposals are waiting.
  if (!calendarSheetsShown) context_.report(CalendarTexts::reviewWaiting(finding, count, title), NoticeContext::info());
}

void CalendarState::extractTodos() {
  const Conversation* chat = selectedChat();
  if (chat == nullptr || chat->messages.empty() || todoBusy_) return;
  // The flag is optional, and a chat without it counts as not incognito.
  if (chat->isIncognito.value_or(false)) {
    context_.report(CalendarTexts::refusal(Refusal::incognito, Finding::todos));
    return;
  }
  extractTodosFrom(*chat, chat->id);
}

void CalendarState::extractTodos(const std::string& text, const std::string& title) {
  if (isBlank(text) || todoBusy_) return;
  extractTodosFrom(wrapped(text, title), std::nullopt);
}

// Shares the one busy flag with the to-dos, so the two kinds of extraction do not run at the same
// time. The incognito refusal comes before that check and is given even during a run.
void CalendarState::extractEvents() {
  const Conversation* chat = selectedChat();
  if (chat == nullptr || chat->messages.empty()) return;
  if (chat->isIncognito.value_or(false)) {
    context_.report(CalendarTexts::refusal(Refusal::incognito, Finding::dates));
    return;
  }
  if (todoBusy_) return;
  extractEventsFrom(*chat);
}

void CalendarState::extractEvents(const std::string& text, const std::string& title) {
  if (isBlank(text) || todoBusy_) return;
  extractEventsFrom(wrapped(text, title));
}

// Chooses the model, reads the chat on the pool, then reports a failure, an empty result or a
// review to approve; nothing joins the list until applyTodoReview. The conversation is taken by
// value because the coroutine goes on after its caller has returned and the chat may change or go
// meanwhile.
QCoro::Task<> CalendarState::extractTodosFrom(Conversation conversation, std::optional<Uuid> sourceID) {
  QPointer<CalendarState> self(this);
  // Busy from here, while the key is read, so a second request meanwhile is refused rather than run twice.
  setTodoBusy(true);
  QCoro::Task<std::optional<ExtractionModel>> choosing = chooseExtractionModel(Finding::todos);
  std::optional<ExtractionModel> choice = co_await choosing;
  if (!self) co_return;
  if (!choice) {
    // Busy must be cleared on this way out too, or later extractions would be turned away.
    setTodoBusy(false);
    co_return;
  }
  context_.clearNotice(NoticeContext::Line::error);
  const TodoExtractor extractor{choice->provider, choice->model, choice->privacy, choice->effort};
  emit todoPanelWanted();
  // The job works on copies, including the to-dos as they are at this moment, so the list can be
  // edited during the reading without the pool's thread touching it. To-dos added meanwhile are
  // not among those the extractor is given.
  auto reading = onPool([extractor, conversation, existing = todos_] {
    return extractor.proposeItems(conversation, existing);
  });
  auto read = co_await reading;
  if (!self) co_return;
  if (!read) {
    context_.report(extractionError(read.error(), Finding::todos, *choice->provider, choice->model));
  } else if (read.value().empty()) {
    context_.report(CalendarTexts::nothingFound(Finding::todos, conversation.title), NoticeContext::info());
  } else {
    // Counted before the proposals are moved into the review, as the notice after it needs the
    // number.
    const std::size_t count = read.value().size();
    setTodoReview(TodoReview{Uuid::random(), conversation.title, sourceID, std::move(read).value()});
    noteWaitingReview(Finding::todos, count, conversation.title);
  }
  setTodoBusy(false);
}

QCoro::Task<> CalendarState::extractEventsFrom(Conversation conversation) {
  QPointer<CalendarState> self(this);
  setTodoBusy(true);
  QCoro::Task<std::optional<ExtractionModel>> choosing = chooseExtractionModel(Finding::dates);
  std::optional<ExtractionModel> choice = co_await choosing;
  if (!self) co_return;
  if (!choice) {
    setTodoBusy(false);
    co_return;
  }
  const EventExtractor extractor{choice->provider, choice->model, choice->privacy, choice->effort};
  // The time and calendar are fixed when the job is made, so a wait for a free thread does not
  // shift the moment the extractor is given as now.
  auto reading = onPool([extractor, conversation, now = currentDate(), calendar = appCalendar()] {
    return extractor.propose(conversation, now, calendar);
  });
  auto read = co_await reading;
  if (!self) co_return;
  if (!read) {
    context_.report(extractionError(read.error(), Finding::dates, *choice->provider, choice->model));
  } else if (read.value().empty()) {
    context_.report(CalendarTexts::nothingFound(Finding::dates, conversation.title), NoticeContext::info());
  } else {
    const std::size_t count = read.value().size();
    setEventReview(EventReview{Uuid::random(), conversation.title, std::move(read).value()});
    noteWaitingReview(Finding::dates, count, conversation.title);
  }
  setTodoBusy(false);
}

// ---- Applying reviews ----

void CalendarState::applyTodoReview(const TodoReview& review, const std::vector<TodoExtractor::Proposed>& accepting) {
  // The review sheet is open while this has a value, so clearing it closes the sheet, also when
  // the user accepted nothing.
  setTodoReview(std::nullopt);
  if (accepting.empty()) return;
  const Date now = currentDate();
  // The new to-dos stand above the older ones in the review's order; the list changes and is saved once,
  // which the one writer would make of a save per to-do anyway.
  std::vector<TodoItem> list;
  list.reserve(todos_.size() + accepting.size());
  for (const TodoExtractor::Proposed& proposal : accepting) {
    std::string text = Text::trimWhitespaceAndNewlines(proposal.text);
    if (text.empty()) continue;
    // A person typed in the review may carry stray spaces.
    std::optional<std::string> assignee;
    if (proposal.assignee) assignee = Text::trimWhitespaceAndNewlines(*proposal.assignee);
    if (assignee && assignee->empty()) assignee.reset();
    // A chat's title is not kept with its to-dos: it is looked up when shown, so a chat locked or hidden
    // later is not named (todoOrigin). Another source (a note, a mail) keeps its title.
    std::optional<std::string> source;
    if (!review.conversationID) source = review.conversationTitle;
    list.push_back(TodoItem::make(std::move(text), std::move(source), review.conversationID, std::move(assignee), now));
  }
  // Accepted A and B with C already in the list give A, B, C.
  list.insert(list.end(), todos_.begin(), todos_.end());
  setTodos(std::move(list));
  persistTodos();
  context_.report(CalendarTexts::added(Finding::todos, accepting.size()), NoticeContext::info());
}

void CalendarState::applyEventReview(const EventReview& review, const std::vector<ProposedEvent>& accepting) {
  setEventReview(std::nullopt);
  if (accepting.empty()) return;
  for (const ProposedEvent& proposal : accepting) {
    CalendarEvent event = CalendarEvent::make(proposal.title, proposal.start, proposal.end, proposal.allDay);
    // An event review carries no chat id, so the title in the notes is what tells where the event
    // came from.
    event.notes = CalendarTexts::fromSource(review.sourceTitle);
    saveEvent(std::move(event));
  }
  context_.report(CalendarTexts::added(Finding::dates, accepting.size()), NoticeContext::info());
}

// ---- Moving a to-do onto the calendar ----

void CalendarState::messageSent(const std::string& message) {
  // Replaces the suggestion left by the previous message, so an offer that was not taken up does
  // not outlast the next message.
  setCalendarMoveSuggestion(CalendarActions::todoToMove(message, todos_));
}

// Only prepares a draft: the event is not saved and the to-do stays. commitEventDraft saves, and
// finishEventDraft then removes the to-do.
void CalendarState::moveTodoToCalendar(const Uuid& id) {
  const auto found = std::find_if(todos_.begin(), todos_.end(), [&](const TodoItem& item) { return item.id == id; });
  if (found == todos_.end()) return;
  const ProposedEvent proposal = CalendarActions::event(found->text, currentDate(), appCalendar());
  CalendarEvent event = CalendarEvent::make(proposal.title, proposal.start, proposal.end, proposal.allDay);
  if (found->assignee) event.notes = "For " + *found->assignee;
  // Set before the draft, whose change signal refreshes the sheets, so that the to-do is already
  // known when the event sheet opens.
  setEventDraftTodo(id);
  setEventDraft(std::move(event));
  setCalendarMoveSuggestion(std::nullopt);
}

void CalendarState::moveSuggestedTodo() {
  if (!calendarMoveSuggestion_) return;
  // Copied because the suggestion that holds it is cleared on both ways from here.
  const Uuid id = calendarMoveSuggestion_->id;
  if (std::none_of(todos_.begin(), todos_.end(), [&](const TodoItem& item) { return item.id == id; })) {
    // Ticked off or deleted since the message was sent: the offer is withdrawn, and the user is told.
    setCalendarMoveSuggestion(std::nullopt);
    context_.report(std::string(CalendarTexts::todoGone), NoticeContext::info());
    return;
  }
  moveTodoToCalendar(id);
  // With no event sheet to show the draft, it is saved as made, as the sheet's Save would.
  if (!calendarSheetsShown) commitEventDraft();
}

// Saves first, so that finishEventDraft finds the event in the calendar and its write in
// lastCalendarWrite_. The copy keeps the id at hand after the draft is cleared. The returned task
// is not awaited: the to-do may go later, when the write has ended.
void CalendarState::commitEventDraft() {
  if (!eventDraft_) return;
  const CalendarEvent event = *eventDraft_;
  saveEvent(event);
  setEventDraft(std::nullopt);
  finishEventDraft(event.id);
}

QCoro::Task<> CalendarState::finishEventDraft(Uuid eventID) {
  QPointer<CalendarState> self(this);
  // Taken and cleared before any wait, so a second call finds no to-do, and a draft started
  // meanwhile keeps its own.
  const std::optional<Uuid> todo = eventDraftTodo_;
  setEventDraftTodo(std::nullopt);
  if (!todo) co_return;
  // The event's presence in the calendar is what tells a saved draft from a cancelled one.
  if (std::none_of(calendarEvents_.begin(), calendarEvents_.end(), [&](const CalendarEvent& e) { return e.id == eventID; }))
    co_return;  // cancelled: the to-do stays
  if (lastCalendarWrite_) {
    // The to-do goes only once the event is on disk; a failed write has said why in calendarMessage.
    QFuture<std::optional<JobError>> writing = *lastCalendarWrite_;
    // Waits on a copy of the future, since another save during the wait may replace
    // lastCalendarWrite_. Without a store there is no write to wait for, and the to-do goes at
    // once.
    const std::optional<JobError> failure = co_await writing;
    if (!self || failure) co_return;
  }
  deleteTodo(*todo);
  context_.report(std::string(CalendarTexts::moved), NoticeContext::info());
}

}  // namespace orvik
