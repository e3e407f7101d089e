// The to-do list's operations, the extraction of to-dos and dates with the Library model, applying what
// the user approved, and moving a to-do onto the calendar.
#include <QCoroFuture>
#include <QPointer>

#include <algorithm>
#include <set>

#include "AppModel/AppModel.hpp"
#include "Calendar/CalendarActions.hpp"
#include "Calendar/EventExtractor.hpp"
#include "Platform/Text.hpp"
#include "Records/ChatList.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Sending/FriendlyError.hpp"

namespace orvik {

using namespace sundrelane;
using Finding = CalendarTexts::Finding;
using Refusal = CalendarTexts::Refusal;

// What one extraction works with, settled before its reading goes to the pool.
// chooseExtractionModel hands it out only with a provider present and a model name that is not
// empty, so the extractors need not check either again.
struct AppModel::LibraryModelChoice {
  std::shared_ptr<LLMProvider> provider;
  std::string model;
  PrivacyGate privacy;
  // "none" for a local provider, unset for any other.
  std::optional<std::string> effort;
};

namespace {

// A text wrapped as a chat that is never stored: one user message, the text untrimmed.
Conversation wrapped(const std::string& text, const std::string& title) {
  // The random id ties the wrapped text to no stored chat; the title is what the review and the
  // notices later call it by.
  return Conversation::make(Uuid::random(), title, currentDate(), Sensitivity::normal,
                            {ChatMessage{Role::user, text, {}, {}}}, std::nullopt, std::nullopt);
}

bool isBlank(const std::string& text) { return Text::trimWhitespaceAndNewlines(text).empty(); }

}  // namespace

// Builds the writer that persistTodos feeds. Each write carries its own store beside the list, so
// the save step reads nothing from the model; only the failure step goes back to it, to show the
// error.
SnapshotWriter<AppModel::TodoWrite> AppModel::todoWriterFor(AppModel* model) {
  return SnapshotWriter<TodoWrite>([](const TodoWrite& write) { write.first->save(write.second); },
                                   [model](const JobError& error) {
                                     model->setErrorMessage(CalendarTexts::saveFailed(
                                         Finding::todos, error.exception(), error.sentence()));
                                   });
}

// ---- The list ----

std::optional<QFuture<std::optional<JobError>>> AppModel::persistTodos() {
  // With no store there is no write to wait for, so the caller gets nullopt instead of a future.
  // The list in memory has already changed by then and stays changed.
  if (!todoStore_) {
    // Without secure storage the list lives in memory, which the user is told once.
    if (secureStorageFailed_ && !todosNotKeptSaid_) {
      setErrorMessage(std::string(CalendarTexts::todosNotKept));
      todosNotKeptSaid_ = true;
    }
    return std::nullopt;
  }
  return todoWriter_.write({todoStore_, todos_});
}

void AppModel::toggleTodo(const Uuid& id) {
  // An id that is no longer in the list changes nothing and starts no save.
  const auto found = std::find_if(todos_.begin(), todos_.end(), [&](const TodoItem& item) { return item.id == id; });
  if (found == todos_.end()) return;
  TodoList list = todos_;
  auto& item = list[static_cast<std::size_t>(found - todos_.begin())];
  item.done = !item.done;
  setTodos(std::move(list));
  persistTodos();
}

void AppModel::deleteTodo(const Uuid& id) {
  TodoList list = todos_;
  // An unknown id removes nothing, but the list is still set and saved again.
  std::erase_if(list, [&](const TodoItem& item) { return item.id == id; });
  setTodos(std::move(list));
  persistTodos();
}

void AppModel::clearCompletedTodos() {
  TodoList list = todos_;
  std::erase_if(list, [](const TodoItem& item) { return item.done; });
  setTodos(std::move(list));
  persistTodos();
}

void AppModel::assign(const Uuid& id, std::optional<std::string> name) {
  const auto found = std::find_if(todos_.begin(), todos_.end(), [&](const TodoItem& item) { return item.id == id; });
  if (found == todos_.end()) return;
  std::optional<std::string> trimmed;
  // "  Ana " is stored as "Ana". A name of blanks alone ends up as no assignee, the same as
  // passing nullopt, so an empty name is never stored here.
  if (name) trimmed = Text::trimWhitespaceAndNewlines(*name);
  if (trimmed && trimmed->empty()) trimmed.reset();
  TodoList list = todos_;
  list[static_cast<std::size_t>(found - todos_.begin())].assignee = std::move(trimmed);
  setTodos(std::move(list));
  persistTodos();
}

// Works out the line shown under a to-do and, where there is one, the chat it can open. The id is
// returned only for a chat that is searchable and still present; text without an id means there is
// nothing to open.
AppModel::TodoOrigin AppModel::todoOrigin(const TodoItem& item) const {
  if (!item.conversationID) {
    if (!item.source) return {};
    return {CalendarTexts::fromSource(*item.source), std::nullopt};
  }
  const Uuid& id = *item.conversationID;
  // Asked before the chat is looked up, so the title of a chat that fails this test never reaches
  // the text.
  if (!ChatList::isSearchable(id, lockRecords_, lockedHeaders_, hiddenIDs_))
    return {std::string(CalendarTexts::fromHiddenChat), std::nullopt};
  // A title kept by an older version is not shown: the chat's own is, while the chat is there.
  const auto chat = findConversation(id);
  // The chat has been deleted: the to-do stays, with neither a text nor a link.
  if (chat == conversations_.end()) return {};
  return {CalendarTexts::fromSource(chat->title), id};
}

void AppModel::forgetChatTitleOnTodos(const Uuid& chatID) {
  // Older versions kept the chat's title with its to-dos; a locked chat's title is not kept outside it.
  TodoList list = todos_;
  // Without a match the list is neither set nor written again.
  bool changed = false;
  for (TodoItem& item : list)
    if (item.conversationID == chatID && item.source) {
      item.source.reset();
      changed = true;
    }
  if (!changed) return;
  setTodos(std::move(list));
  persistTodos();
}

// Collects names in a fixed order: assignees already in use, then personas, then friends. The
// order matters because the first spelling of a name is the one kept.
std::vector<std::string> AppModel::assignablePeople() const {
  std::vector<std::string> names;
  for (const TodoItem& item : todos_)
    if (item.assignee) names.push_back(*item.assignee);
  for (const Persona& person : mailbox_.personas) {
    // Takes the first word of the name: for "  Ada Byron" start is 2 and the next space is at 5,
    // so three characters give "Ada". With no later space the count is larger than what remains,
    // and substr stops at the end of the name.
    const std::size_t start = person.name.find_first_not_of(' ');
    names.push_back(start == std::string::npos ? person.name
                                               : person.name.substr(start, person.name.find(' ', start) - start));
  }
  for (const Persona& friendPerson : friendsBox_.friends) names.push_back(friendPerson.name);
  std::set<std::string> seen;
  std::vector<std::string> kept;
  // Names are compared in lower case but kept as written: "Ana" from a to-do followed by "ana"
  // from a friend leaves only "Ana".
  for (std::string& name : names)
    if (seen.insert(Text::lowercased(name)).second) kept.push_back(std::move(name));
  // Sorted only now, since sorting before the duplicates are dropped would change which spelling
  // wins.
  std::sort(kept.begin(), kept.end());
  return kept;
}

void AppModel::openConversation(const Uuid& id) {
  // A to-do can outlive its chat, so a missing chat gets a notice and the sidebar and selection
  // stay as they are.
  if (findConversation(id) == conversations_.end()) {
    setInfoNotice(std::string(CalendarTexts::conversationGone));
    return;
  }
  setSidebarMode(SidebarMode::chats);
  setSelectedID(id);
}

// ---- Extraction ----

QCoro::Task<std::optional<AppModel::LibraryModelChoice>> AppModel::chooseExtractionModel(Finding finding) {
  // The model may be destroyed while the provider is being made, so self is tested before any
  // member is touched again.
  QPointer<AppModel> self(this);
  QCoro::Task<ModelProvider> making = libraryProvider();
  auto [provider, model] = co_await making;
  if (!self) co_return std::nullopt;
  // Shows the sentence for the refusal and yields nullopt, so each check can refuse in one step.
  // The callers then only have to end their busy state.
  const auto refuse = [&](Refusal refusal) {
    setErrorMessage(CalendarTexts::refusal(refusal, finding));
    return std::nullopt;
  };
  if (!provider) co_return refuse(Refusal::noModel);
  if (model.empty()) co_return refuse(Refusal::noModel);
  // Read now because the provider is moved into the result below, where the effort still depends
  // on it.
  const bool local = provider->isLocal();
  // If the hide list could not be read, the gate built from it could miss names the user wants
  // hidden. Only a local provider may go on.
  if (hideListFailed_ && !local) co_return refuse(Refusal::hideList);
  co_return LibraryModelChoice{std::move(provider), std::move(model),
                               PrivacyGate(PIIDetector(hideList_.findNames, hideList_)),
                               local ? std::optional<std::string>("none") : std::nullopt};
}

// Two failures of the extraction have sentences of their own, a private chat that needs a local
// model and a response that could not be used. Everything else gets the general wording for the
// provider.
std::string AppModel::extractionError(const JobError& error, Finding finding, const LLMProvider& provider,
                                      const std::string& model) const {
  if (error.is<KBUpdateError>([](const KBUpdateError& e) {
        return e.kind() == KBUpdateError::Case::sensitiveConversationRequiresLocalModel;
      }))
    return CalendarTexts::refusal(Refusal::privateChat, finding);
  if (error.is<KBUpdateError>([](const KBUpdateError& e) { return e.kind() == KBUpdateError::Case::noUsableResponse; }))
    return CalendarTexts::refusal(Refusal::unusable, finding);
  return friendlyError(error.exception(), provider, model, false);
}

void AppModel::noteWaitingReview(Finding finding, std::size_t count, const std::string& title) {
  // Where the review sheets are shown the review is visible by itself; otherwise this notice is
  // the only sign given here that one is waiting.
  if (!calendarSheetsShown) setInfoNotice(CalendarTexts::reviewWaiting(finding, count, title));
}

void AppModel::extractTodos() {
  const Conversation* chat = selectedChat();
  // A request made while another extraction runs is dropped without a message.
  if (chat == nullptr || chat->messages.empty() || todoBusy_) return;
  // An unset flag counts as not incognito.
  if (chat->isIncognito.value_or(false)) {
    setErrorMessage(CalendarTexts::refusal(Refusal::incognito, Finding::todos));
    return;
  }
  // The chat is passed by value, so messages added or a chat deleted during the extraction do not
  // affect what is read.
  extractTodosFrom(*chat, chat->id);
}

void AppModel::extractTodos(const std::string& text, const std::string& title) {
  if (isBlank(text) || todoBusy_) return;
  // No source id is passed, which makes applyTodoReview keep the title as the source of the new
  // to-dos.
  extractTodosFrom(wrapped(text, title), std::nullopt);
}

void AppModel::extractEvents() {
  const Conversation* chat = selectedChat();
  if (chat == nullptr || chat->messages.empty()) return;
  // Tested before the busy state, so an incognito chat gets its refusal even while another
  // extraction runs.
  if (chat->isIncognito.value_or(false)) {
    setErrorMessage(CalendarTexts::refusal(Refusal::incognito, Finding::dates));
    return;
  }
  if (todoBusy_) return;
  extractEventsFrom(*chat);
}

void AppModel::extractEvents(const std::string& text, const std::string& title) {
  if (isBlank(text) || todoBusy_) return;
  extractEventsFrom(wrapped(text, title));
}

QCoro::Task<> AppModel::extractTodosFrom(Conversation conversation, std::optional<Uuid> sourceID) {
  QPointer<AppModel> self(this);
  // Busy from here, while the key is read, so a second request meanwhile is refused rather than run twice.
  setTodoBusy(true);
  QCoro::Task<std::optional<LibraryModelChoice>> choosing = chooseExtractionModel(Finding::todos);
  std::optional<LibraryModelChoice> choice = co_await choosing;
  if (!self) co_return;
  // chooseExtractionModel has already shown the reason; only the busy state is left to undo, or
  // every later extraction would be refused.
  if (!choice) {
    setTodoBusy(false);
    co_return;
  }
  // Cleared only once a model is chosen, so the refusal just shown on the path above is not wiped.
  setErrorMessage(std::nullopt);
  const TodoExtractor extractor{choice->provider, choice->model, choice->privacy, choice->effort};
  if (contextTab_ != ContextTab::todo) setContextTab(ContextTab::todo);
  preferences_.setShowContextPanel(true);
  // The extractor, the chat and the current to-dos are copied into the job, so the pool thread
  // reads nothing from the model while the user goes on editing the list.
  auto reading = onPool([extractor, conversation, existing = todos_] {
    return extractor.proposeItems(conversation, existing);
  });
  auto read = co_await reading;
  if (!self) co_return;
  if (!read) {
    setErrorMessage(extractionError(read.error(), Finding::todos, *choice->provider, choice->model));
  } else if (read.value().empty()) {
    setInfoNotice(CalendarTexts::nothingFound(Finding::todos, conversation.title));
  } else {
    // Counted before the proposals are moved into the review.
    const std::size_t count = read.value().size();
    setTodoReview(TodoReview{Uuid::random(), conversation.title, sourceID, std::move(read).value()});
    noteWaitingReview(Finding::todos, count, conversation.title);
  }
  // Failure, nothing found and a waiting review all meet here, so each of them frees the next
  // extraction.
  setTodoBusy(false);
}

QCoro::Task<> AppModel::extractEventsFrom(Conversation conversation) {
  QPointer<AppModel> self(this);
  setTodoBusy(true);
  QCoro::Task<std::optional<LibraryModelChoice>> choosing = chooseExtractionModel(Finding::dates);
  std::optional<LibraryModelChoice> choice = co_await choosing;
  if (!self) co_return;
  if (!choice) {
    setTodoBusy(false);
    co_return;
  }
  const EventExtractor extractor{choice->provider, choice->model, choice->privacy, choice->effort};
  // The date and calendar are taken once, before the job leaves for the pool, so the whole reading
  // uses the same moment.
  auto reading = onPool([extractor, conversation, now = currentDate(), calendar = appCalendar()] {
    return extractor.propose(conversation, now, calendar);
  });
  auto read = co_await reading;
  if (!self) co_return;
  if (!read) {
    setErrorMessage(extractionError(read.error(), Finding::dates, *choice->provider, choice->model));
  } else if (read.value().empty()) {
    setInfoNotice(CalendarTexts::nothingFound(Finding::dates, conversation.title));
  } else {
    const std::size_t count = read.value().size();
    setEventReview(EventReview{Uuid::random(), conversation.title, std::move(read).value()});
    noteWaitingReview(Finding::dates, count, conversation.title);
  }
  setTodoBusy(false);
}

// ---- Applying reviews ----

void AppModel::applyTodoReview(const TodoReview& review, const std::vector<TodoExtractor::Proposed>& accepting) {
  // The review closes even when nothing was accepted; in that case the list is left as it was.
  setTodoReview(std::nullopt);
  if (accepting.empty()) return;
  const Date now = currentDate();
  // The new to-dos stand above the older ones in the review's order; the list changes and is saved once,
  // which the one writer would make of a save per to-do anyway.
  TodoList list;
  list.reserve(todos_.size() + accepting.size());
  for (const TodoExtractor::Proposed& proposal : accepting) {
    std::string text = Text::trimWhitespaceAndNewlines(proposal.text);
    // A proposal whose text was emptied in the review adds no to-do.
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
  // With two new to-dos and five older ones, the new ones take positions 0 and 1 and the older
  // five follow in their former order.
  list.insert(list.end(), todos_.begin(), todos_.end());
  setTodos(std::move(list));
  persistTodos();
  setInfoNotice(CalendarTexts::added(Finding::todos, accepting.size()));
}

void AppModel::applyEventReview(const EventReview& review, const std::vector<ProposedEvent>& accepting) {
  setEventReview(std::nullopt);
  if (accepting.empty()) return;
  // Each accepted event goes through saveEvent by itself, with a note that names where it came
  // from.
  for (const ProposedEvent& proposal : accepting) {
    CalendarEvent event = CalendarEvent::make(proposal.title, proposal.start, proposal.end, proposal.allDay);
    event.notes = CalendarTexts::fromSource(review.sourceTitle);
    saveEvent(std::move(event));
  }
  setInfoNotice(CalendarTexts::added(Finding::dates, accepting.size()));
}

// ---- Moving a to-do onto the calendar ----

void AppModel::moveTodoToCalendar(const Uuid& id) {
  const auto found = std::find_if(todos_.begin(), todos_.end(), [&](const TodoItem& item) { return item.id == id; });
  if (found == todos_.end()) return;
  // Builds a draft from the to-do's text and today's date; nothing is saved and the to-do stays in
  // the list. It is removed by finishEventDraft, once the event exists.
  const ProposedEvent proposal = CalendarActions::event(found->text, currentDate(), appCalendar());
  CalendarEvent event = CalendarEvent::make(proposal.title, proposal.start, proposal.end, proposal.allDay);
  if (found->assignee) event.notes = "For " + *found->assignee;
  // Set before the draft, so the draft never stands there without the to-do it belongs to.
  setEventDraftTodo(id);
  setEventDraft(std::move(event));
  setCalendarMoveSuggestion(std::nullopt);
}

void AppModel::moveSuggestedTodo() {
  if (!calendarMoveSuggestion_) return;
  // Copied out because moveTodoToCalendar clears the suggestion.
  const Uuid id = calendarMoveSuggestion_->id;
  if (std::none_of(todos_.begin(), todos_.end(), [&](const TodoItem& item) { return item.id == id; })) {
    // Ticked off or deleted since the message was sent: the offer is withdrawn, and the user is told.
    setCalendarMoveSuggestion(std::nullopt);
    setInfoNotice(std::string(CalendarTexts::todoGone));
    return;
  }
  moveTodoToCalendar(id);
  // With no event sheet to show the draft, it is saved as made, as the sheet's Save would.
  if (!calendarSheetsShown) commitEventDraft();
}

void AppModel::commitEventDraft() {
  if (!eventDraft_) return;
  // A copy, since clearing the draft below would destroy the event whose id finishEventDraft still
  // needs.
  const CalendarEvent event = *eventDraft_;
  saveEvent(event);
  setEventDraft(std::nullopt);
  finishEventDraft(event.id);
}

QCoro::Task<> AppModel::finishEventDraft(Uuid eventID) {
  QPointer<AppModel> self(this);
  // Taken and cleared before any waiting, so a draft opened meanwhile can set its own to-do
  // without this call using or erasing it. A draft not made from a to-do ends here.
  const std::optional<Uuid> todo = eventDraftTodo_;
  setEventDraftTodo(std::nullopt);
  if (!todo) co_return;
  // Whether the event was saved is judged by its presence in the calendar, so commitEventDraft has
  // to call saveEvent first.
  if (std::none_of(calendarEvents_.begin(), calendarEvents_.end(), [&](const CalendarEvent& e) { return e.id == eventID; }))
    co_return;  // cancelled: the to-do stays
  if (lastCalendarWrite_) {
    // The to-do goes only once the event is on disk; a failed write has said why in calendarMessage.
    QFuture<std::optional<JobError>> writing = *lastCalendarWrite_;
    const std::optional<JobError> failure = co_await writing;
    if (!self || failure) co_return;
  }
  // By id, so a to-do the user deleted during the wait does no harm.
  deleteTodo(*todo);
  setInfoNotice(std::string(CalendarTexts::moved));
}

}  // namespace orvik
