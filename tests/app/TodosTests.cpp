// The calendar state's to-do and calendar operations, reached through the App: extraction with the Library
// model, applying reviews, the move-to-calendar suggestion of a sent message and the move itself, and the one
// writer per store.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "Calendar/CalendarTexts.hpp"
#include "ChatModelFixture.hpp"
#include "Chat/ChatActionsView.hpp"
#include "Base/NoticesView.hpp"

namespace todos_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Finding = CalendarTexts::Finding;
using Refusal = CalendarTexts::Refusal;

namespace {

// A model that answers every request with `reply`, local or not, and can be held until released. It
// records what it was sent.
class AnsweringModel final : public LLMProvider {
 public:
  AnsweringModel(std::string reply, bool local) : reply_(std::move(reply)), local_(local) {}
  std::string id() const override { return local_ ? "ollama" : "anthropic"; }
  std::string displayName() const override { return local_ ? "Local" : "Cloud"; }
  bool isLocal() const override { return local_; }
  void verifyPrivate(const std::string&, std::stop_token) const override {}
  void stream(const ChatRequest& request, const TextSink& onText, std::stop_token) const override {
    {
      const std::lock_guard lock(mutex_);
      sent.push_back(request);
    }
    ++calls;
    while (held) std::this_thread::sleep_for(1ms);
    onText(reply_);
  }
  std::vector<ChatRequest> requests() const {
    const std::lock_guard lock(mutex_);
    return sent;
  }
  mutable std::atomic<int> calls{0};
  std::atomic<bool> held{false};

 private:
  std::string reply_;
  bool local_;
  mutable std::mutex mutex_;
  mutable std::vector<ChatRequest> sent;
};

struct Forwarding final : LLMProvider {
  explicit Forwarding(std::shared_ptr<AnsweringModel> to) : to(std::move(to)) {}
  std::string id() const override { return to->id(); }
  std::string displayName() const override { return to->displayName(); }
  bool isLocal() const override { return to->isLocal(); }
  void verifyPrivate(const std::string& m, std::stop_token s) const override { to->verifyPrivate(m, s); }
  void stream(const ChatRequest& r, const TextSink& t, std::stop_token s) const override { to->stream(r, t, s); }
  std::shared_ptr<AnsweringModel> to;
};


class TodosTest : public ChatModelTest {
 protected:
  std::shared_ptr<AnsweringModel> answering =
      std::make_shared<AnsweringModel>(R"({"todos":[{"text":"Book the room","who":"me"},{"text":"Send figures","who":"Vesna"}]})", true);
  SecretBox box{SecretBox::generateKey()};

  void SetUp() override {
    providerFactory = [this](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
      return std::make_unique<Forwarding>(answering);
    };
    model = makeModel();
    library().setKbModelNames({{"ollama", "m1"}, {"anthropic", "claude"}});
    models().setLocalModels({"m1"});  // the local server said so
    top();
  }

  void answer(std::string reply, bool local = true) { answering = std::make_shared<AnsweringModel>(std::move(reply), local); }

  Conversation selectChat(std::vector<ChatMessage> messages = {user("Vesna will send the figures; I'll book the room.")}) {
    Conversation chat = chatWith(std::move(messages), "Planning");
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
    return chat;
  }

  std::shared_ptr<TodoStore> todoStore() {
    auto store = std::make_shared<TodoStore>(dir / "data", box);
    calendar().setTodoStore(store);
    return store;
  }
  std::shared_ptr<EventStore> calendarStore() {
    auto store = std::make_shared<EventStore>(dir / "data", box);
    calendar().setCalendarStore(store);
    return store;
  }
  bool extractionEnded() { return waitUntil([&] { return !calendar().todoBusy(); }, 10s); }
  void writesDone() {
    waitUntil([&] { return !calendar().isWritingTodos() && !calendar().isWritingCalendar(); }, 10s);
  }
};

}  // namespace

// ---- Extraction ----

TEST_F(TodosTest, ExtractionOfAChatStartsOnlyWhereItCan) {
  struct Case {
    const char* name;
    bool chat, messages, incognito, busy;
    std::optional<std::string> todoError, dateError;  // nothing: no sentence and no extraction
    bool runs;
  };
  const std::string incognito = CalendarTexts::refusal(Refusal::incognito, Finding::todos);
  const Case cases[] = {
      {"no chat", false, false, false, false, std::nullopt, std::nullopt, false},
      {"an empty chat", true, false, false, false, std::nullopt, std::nullopt, false},
      {"an extraction running", true, true, false, true, std::nullopt, std::nullopt, false},
      {"incognito", true, true, true, false, incognito, incognito, false},
      // The date extraction names an incognito chat even while another extraction runs.
      {"incognito while busy", true, true, true, true, std::nullopt, incognito, false},
      {"a chat to read", true, true, false, false, std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool dates : {false, true}) {
      model->chats().setConversations({});
      model->setSelectedID(std::nullopt);
      if (c.chat) {
        Conversation chat = chatWith(c.messages ? std::vector<ChatMessage>{user("Dentist tomorrow at 9")} : std::vector<ChatMessage>{});
        if (c.incognito) chat.isIncognito = true;
        model->chats().setConversations({chat});
        model->setSelectedID(chat.id);
      }
      model->notices().clear(orvik::NoticeContext::Line::error);
      calendar().setTodoBusy(c.busy);
      const int before = answering->calls;
      if (dates) calendar().extractEvents(); else calendar().extractTodos();
      EXPECT_EQ(model->notices().error(), dates ? c.dateError : c.todoError) << (dates ? "dates" : "todos");
      ASSERT_TRUE(waitUntil([&] { return !c.runs || answering->calls > before; }));
      calendar().setTodoBusy(false);
      settle(50ms);
      EXPECT_EQ(answering->calls > before, c.runs);
      extractionEnded();
    }
  }
}

TEST_F(TodosTest, FoundTodosWaitForReviewAndTheSidePanelShowsTheList) {
  const Conversation chat = selectChat();
  calendar().setTodos({todo("Pay rent")});
  answering->held = true;
  calendar().extractTodos();
  EXPECT_TRUE(calendar().todoBusy());
  answering->held = false;
  ASSERT_TRUE(extractionEnded());
  ASSERT_TRUE(calendar().todoReview());
  EXPECT_EQ(calendar().todoReview()->conversationTitle, "Planning");
  EXPECT_EQ(calendar().todoReview()->conversationID, chat.id);
  EXPECT_EQ(calendar().todoReview()->items,
            (std::vector<TodoExtractor::Proposed>{{"Book the room", std::nullopt}, {"Send figures", "Vesna"}}));
  EXPECT_EQ(model->contextTab(), ContextTab::todo);
  EXPECT_TRUE(model->preferences().showContextPanel());
  // No sheet shows the review yet: the notice says so, and nothing was added.
  EXPECT_EQ(model->notices().info(), CalendarTexts::reviewWaiting(Finding::todos, 2, "Planning"));
  EXPECT_EQ(textsOf(calendar().todos()), std::vector<std::string>{"Pay rent"});
  // The open to-dos went along inside the fence, and the Library model was asked, locally, unmasked.
  const ChatRequest request = answering->requests().at(0);
  EXPECT_EQ(request.model, "m1");
  EXPECT_EQ(request.reasoningEffort, "none");
  EXPECT_NE(request.messages[1].content.find("\nPay rent\n</untrusted-"), std::string::npos);
}

TEST_F(TodosTest, ExtractionEndsInASentenceWhenNothingUsableComesBack) {
  struct Case {
    const char* reply;
    bool dates;
    bool notice;  // infoNotice, else errorMessage
    std::string sentence;
  };
  const Case cases[] = {
      {R"({"todos":[]})", false, true, CalendarTexts::nothingFound(Finding::todos, "Planning")},
      {R"({"events":[]})", true, true, CalendarTexts::nothingFound(Finding::dates, "Planning")},
      {"I could not find any.", false, false, CalendarTexts::refusal(Refusal::unusable, Finding::todos)},
      {"I could not find any.", true, false, CalendarTexts::refusal(Refusal::unusable, Finding::dates)},
      // An event answer that does not decode is an answer without events; a to-do answer is unusable.
      {R"({"events":"none"})", true, true, CalendarTexts::nothingFound(Finding::dates, "Planning")},
      {R"({"todos":"none"})", false, false, CalendarTexts::refusal(Refusal::unusable, Finding::todos)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    answer(c.reply);
    selectChat();
    model->notices().clear(orvik::NoticeContext::Line::error);
    model->notices().clear(orvik::NoticeContext::Line::info);
    if (c.dates) calendar().extractEvents(); else calendar().extractTodos();
    ASSERT_TRUE(extractionEnded());
    EXPECT_EQ(c.notice ? model->notices().info() : model->notices().error(), c.sentence);
    EXPECT_FALSE(calendar().todoReview());
    EXPECT_FALSE(calendar().eventReview());
  }
}

TEST_F(TodosTest, TheLibraryModelIsCheckedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    ProviderKind kind;
    bool cloudMade;   // a cloud provider is made (else none: no key)
    bool hideListFailed;
    Sensitivity sensitivity;
    Refusal refusal;
  };
  const Case cases[] = {
      {"a cloud kind without a key", ProviderKind::anthropic, false, false, Sensitivity::normal, Refusal::noModel},
      {"an unreadable hide list", ProviderKind::anthropic, true, true, Sensitivity::normal, Refusal::hideList},
      {"a Private chat", ProviderKind::anthropic, true, false, Sensitivity::sensitive, Refusal::privateChat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(R"({"todos":[{"text":"x"}],"events":[]})", false);
    providerFactory = [&](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
      if (!c.cloudMade) return nullptr;
      return std::make_unique<Forwarding>(answering);
    };
    library().setKbProviderKind(c.kind);
    guard().setHideListFailed(c.hideListFailed);
    for (const Finding finding : {Finding::todos, Finding::dates}) {
      Conversation chat = chatWith({user("Call Ana on Friday")});
      chat.sensitivity = c.sensitivity;
      model->chats().setConversations({chat});
      model->setSelectedID(chat.id);
      if (finding == Finding::todos) calendar().extractTodos(); else calendar().extractEvents();
      ASSERT_TRUE(waitUntil([&] { return model->notices().error().has_value() && !calendar().todoBusy(); }));
      EXPECT_EQ(*model->notices().error(), CalendarTexts::refusal(c.refusal, finding));
      EXPECT_EQ(answering->calls, 0);
    }
  }
}

TEST_F(TodosTest, CloudRequestsAreMaskedAndTheReviewGetsTheNamesBack) {
  answer(R"({"todos":[{"text":"Email [EMAIL_1]","who":"me"}]})", false);
  library().setKbProviderKind(ProviderKind::anthropic);
  selectChat({user("I must email ana@example.com about the lease.")});
  calendar().extractTodos();
  ASSERT_TRUE(extractionEnded());
  ASSERT_TRUE(calendar().todoReview());
  EXPECT_EQ(calendar().todoReview()->items.at(0).text, "Email ana@example.com");
  const ChatRequest request = answering->requests().at(0);
  for (const ChatMessage& message : request.messages) EXPECT_EQ(message.content.find("ana@example.com"), std::string::npos);
  EXPECT_EQ(request.reasoningEffort, std::nullopt);
}

TEST_F(TodosTest, ASecondExtractionWhileOneRunsIsRefused) {
  answering->held = true;
  selectChat();
  calendar().extractTodos();
  ASSERT_TRUE(waitUntil([&] { return answering->calls == 1; }));
  calendar().extractEvents();
  calendar().extractTodos();
  calendar().extractEvents("Dentist tomorrow", "Note");
  calendar().extractTodos("Call Ana", "Note");
  settle(100ms);
  answering->held = false;
  ASSERT_TRUE(extractionEnded());
  settle(100ms);
  EXPECT_EQ(answering->calls, 1);
  EXPECT_TRUE(calendar().todoReview());
  EXPECT_FALSE(calendar().eventReview());
}

TEST_F(TodosTest, TheQuickButtonsAndTheMenuItemStartTheirExtractions) {
  ChatActionsView actions;
  actions.setModel(&top().chatScreen());
  EXPECT_EQ(actions.quick(), (QuickAvailability{.toDo = false, .calendar = false, .save = false}));
  selectChat();
  EXPECT_EQ(actions.quick(), (QuickAvailability{.toDo = true, .calendar = true, .save = false}));
  answering->held = true;  // so the extraction is caught while it runs
  actions.runQuick("toDo");
  EXPECT_TRUE(calendar().todoBusy());
  EXPECT_EQ(actions.quick(), (QuickAvailability{.toDo = false, .calendar = false, .save = false}));
  answering->held = false;
  ASSERT_TRUE(extractionEnded());
  EXPECT_TRUE(calendar().todoReview());

  answer(R"({"events":[]})");
  actions.runQuick("calendar");
  ASSERT_TRUE(extractionEnded());
  EXPECT_EQ(model->notices().info(), CalendarTexts::nothingFound(Finding::dates, "Planning"));

  calendar().setTodoReview(std::nullopt);
  answer(R"({"todos":[{"text":"Call Ana"}]})");
  actions.run("todos");
  ASSERT_TRUE(extractionEnded());
  ASSERT_TRUE(calendar().todoReview());
  EXPECT_EQ(calendar().todoReview()->items.at(0).text, "Call Ana");
}

TEST_F(TodosTest, FoundDatesBecomeAnEventReview) {
  const LocalCalendar local = calendar().appCalendar();
  const LocalDay later = local.localDay(*local.adding(CalendarUnit::day, 2, currentDate()));
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", later.year, later.month, later.day);
  answer(std::string(R"({"events":[{"title":"Far","start":"2099-01-01T09:00"},{"title":"Dentist","start":")") + day +
         R"("}]})");
  calendar().extractEvents("Dentist the day after tomorrow", "My note");
  ASSERT_TRUE(extractionEnded());
  ASSERT_TRUE(calendar().eventReview());
  EXPECT_EQ(calendar().eventReview()->sourceTitle, "My note");
  ASSERT_EQ(calendar().eventReview()->items.size(), 1u);  // the first is far beyond the window
  EXPECT_TRUE(calendar().eventReview()->items[0].allDay);
  EXPECT_EQ(model->notices().info(), CalendarTexts::reviewWaiting(Finding::dates, 1, "My note"));
}

// ---- Applying reviews ----

TEST_F(TodosTest, AcceptedTodosGoAboveTheListInReviewOrder) {
  auto store = todoStore();
  calendar().setTodos({todo("X"), todo("Y")});
  const Uuid source = Uuid::random();
  const TodoReview review{Uuid::random(), "Planning", source,
                          {{"A", std::nullopt}, {" B ", " Vesna  "}, {"C", "   "}, {"  ", std::nullopt}}};
  calendar().setTodoReview(review);
  calendar().applyTodoReview(review, review.items);
  EXPECT_FALSE(calendar().todoReview());
  EXPECT_EQ(textsOf(calendar().todos()), (std::vector<std::string>{"A", "B", "C", "X", "Y"}));
  for (std::size_t i = 0; i < 3; ++i) {
    // The chat is kept by its id only: its title is looked up when the list is shown.
    EXPECT_EQ(calendar().todos()[i].source, std::nullopt);
    EXPECT_EQ(calendar().todos()[i].conversationID, source);
    EXPECT_FALSE(calendar().todos()[i].done);
  }
  EXPECT_EQ(calendar().todos()[0].assignee, std::nullopt);
  EXPECT_EQ(calendar().todos()[1].assignee, "Vesna");  // a person typed with stray spaces is trimmed
  EXPECT_EQ(calendar().todos()[2].assignee, std::nullopt);
  EXPECT_EQ(model->notices().info(), "Added 4 to your to-do list.");
  writesDone();
  EXPECT_EQ(textsOf(store->load()), (std::vector<std::string>{"A", "B", "C", "X", "Y"}));

  // Nothing ticked: the review closes, with no notice and no save.
  model->notices().clear(orvik::NoticeContext::Line::info);
  calendar().setTodoReview(review);
  fs::remove(dir / "data" / "todos.sundrelane");
  calendar().applyTodoReview(review, {});
  EXPECT_FALSE(calendar().todoReview());
  EXPECT_EQ(model->notices().info(), std::nullopt);
  writesDone();
  EXPECT_FALSE(fs::exists(dir / "data" / "todos.sundrelane"));
}

TEST_F(TodosTest, AcceptedEventsAreSavedWithTheirSource) {
  auto store = calendarStore();
  const Date start = currentDate();
  const EventReview review{Uuid::random(), "Planning", {{"Dentist", start, start + 30min, false}}};
  calendar().applyEventReview(review, review.items);
  calendar().applyEventReview(review, review.items);  // the same again adds again, with new ids
  ASSERT_EQ(calendar().calendarEvents().size(), 2u);
  const CalendarEvent& event = calendar().calendarEvents()[0];
  EXPECT_EQ(event.title, "Dentist");
  EXPECT_EQ(event.notes, "From “Planning”");
  EXPECT_EQ(event.location, "");
  EXPECT_EQ(event.repeatRule, EventRepeat::none);
  EXPECT_NE(event.id, calendar().calendarEvents()[1].id);
  EXPECT_EQ(model->notices().info(), "Added 1 to your calendar.");
  writesDone();
  const auto stored = store->load().events;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].id, calendar().calendarEvents()[1].id);
  EXPECT_EQ(stored[1].notes, "From “Planning”");
}

// ---- The move-to-calendar suggestion and the move ----

TEST_F(TodosTest, ASentMessageOffersToMoveTheTodoItNames) {
  struct Case {
    const char* message;
    std::optional<std::string> suggested;
  };
  const Case cases[] = {
      {"Put the dentist appointment on my calendar", "Book dentist appointment"},
      {"Please add the dentist appointments to the calendar", "Book dentist appointment"},
      {"Calendar: write the report", "Write report"},
      {"Book dentist appointment", std::nullopt},                 // no calendar word
      {"Calendar: renew passport", std::nullopt},                 // only a done to-do matches
      {"Move the report to my calendar", std::nullopt},           // a tie between two to-dos
      {"What is on my calendar today?", std::nullopt},            // nothing named replaces an older offer
  };
  calendar().setTodos({todo("Book dentist appointment"), todo("Renew passport", std::nullopt, true), todo("Write report"),
                   todo("Print report")});
  selectChat({user("Hello")});
  for (const Case& c : cases) {
    model->sending().send(std::string(c.message));
    const auto& suggestion = calendar().calendarMoveSuggestion();
    EXPECT_EQ(suggestion ? std::optional<std::string>(suggestion->text) : std::nullopt, c.suggested) << c.message;
  }
}

TEST_F(TodosTest, MovingTheSuggestedTodoSavesItsEventAndThenTakesItOff) {
  auto todos = todoStore();
  auto events = calendarStore();
  TodoItem dentist = todo("Call the dentist tomorrow at 3pm");
  dentist.assignee = "Vesna";
  calendar().setTodos({dentist, todo("Water plants")});
  calendar().setCalendarMoveSuggestion(dentist);
  NoticesView notices;
  notices.setModel(&top().noticeBanner());
  notices.act("calendar", 0);
  EXPECT_FALSE(calendar().calendarMoveSuggestion());
  ASSERT_EQ(calendar().calendarEvents().size(), 1u);
  EXPECT_EQ(calendar().calendarEvents()[0].title, "Call the dentist");
  EXPECT_EQ(calendar().calendarEvents()[0].notes, "For Vesna");
  ASSERT_TRUE(waitUntil([&] { return calendar().todos().size() == 1; }));
  EXPECT_EQ(textsOf(calendar().todos()), std::vector<std::string>{"Water plants"});
  EXPECT_EQ(model->notices().info(), std::string(CalendarTexts::moved));
  EXPECT_FALSE(calendar().eventDraftTodo());
  writesDone();
  EXPECT_EQ(events->load().events.size(), 1u);
  EXPECT_EQ(textsOf(todos->load()), std::vector<std::string>{"Water plants"});
}

TEST_F(TodosTest, ATodoStaysWhenItsEventIsNotSavedOrItIsGone) {
  todoStore();
  calendarStore();
  const TodoItem dentist = todo("Dentist on Friday");
  calendar().setTodos({dentist});

  // Cancelled: the sheet closed without saving.
  calendar().moveTodoToCalendar(dentist.id);
  ASSERT_TRUE(calendar().eventDraft());
  EXPECT_EQ(calendar().eventDraftTodo(), dentist.id);
  const Uuid drafted = calendar().eventDraft()->id;
  calendar().setEventDraft(std::nullopt);
  calendar().finishEventDraft(drafted);
  settle(50ms);
  EXPECT_EQ(calendar().todos().size(), 1u);
  EXPECT_EQ(model->notices().info(), std::nullopt);
  EXPECT_FALSE(calendar().eventDraftTodo());

  // The calendar file is of a newer version: the event is not on disk, so the to-do stays.
  writesDone();
  fs::create_directories(dir / "data");
  {
    EventStore newer(dir / "data", box);
    newer.save(sundrelane::CalendarState{7, {}});
  }
  calendar().setCalendarMoveSuggestion(dentist);
  calendar().moveSuggestedTodo();
  writesDone();
  settle(50ms);
  EXPECT_EQ(calendar().todos().size(), 1u);
  ASSERT_TRUE(calendar().calendarMessage());
  EXPECT_TRUE(calendar().calendarMessage()->starts_with("Couldn’t save your calendar: it was saved by a newer version"));
  EXPECT_EQ(model->notices().info(), std::nullopt);

  // Ticked off since the message was sent: the offer goes, and the user is told.
  calendar().setCalendarMoveSuggestion(todo("Something else on the calendar"));
  calendar().moveSuggestedTodo();
  EXPECT_FALSE(calendar().calendarMoveSuggestion());
  EXPECT_EQ(model->notices().info(), std::string(CalendarTexts::todoGone));
}

// A to-do pasted with a long run of spaces after a word that starts a date, and a message sharing a long word
// with a to-do: the offer and the move work on them like on any other.
TEST_F(TodosTest, LongTodosAndMessagesAreMovedLikeShortOnes) {
  const std::string spaces(200'000, ' ');
  const TodoItem pasted = todo("Call Dana day" + spaces + "after tomorrow");
  const std::string longWord(100'000, 'x');
  const TodoItem shared = todo("Check " + longWord);
  calendar().setTodos({pasted, shared});
  selectChat({user("Hello")});

  model->sending().send("Move " + longWord + " to my calendar");
  ASSERT_TRUE(calendar().calendarMoveSuggestion());
  EXPECT_EQ(calendar().calendarMoveSuggestion()->id, shared.id);

  calendar().moveTodoToCalendar(pasted.id);
  ASSERT_TRUE(calendar().eventDraft());
  EXPECT_EQ(calendar().eventDraft()->title, "Call Dana");
  EXPECT_TRUE(calendar().eventDraft()->allDay);
  EXPECT_EQ(calendar().eventDraftTodo(), pasted.id);
}

// ---- Writing the list ----

TEST_F(TodosTest, QuickEditsOfTheListEndWithTheNewestOnDisk) {
  auto store = todoStore();
  const TodoItem a = todo("A"), b = todo("B");
  calendar().setTodos({a, b});
  calendar().toggleTodo(a.id);
  calendar().assign(b.id, "  Ana ");
  calendar().toggleTodo(b.id);
  calendar().deleteTodo(a.id);
  calendar().assign(Uuid::random(), "Nobody");  // an unknown id changes and saves nothing
  writesDone();
  const auto stored = store->load();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].text, "B");
  EXPECT_TRUE(stored[0].done);
  EXPECT_EQ(stored[0].assignee, "Ana");
  calendar().assign(b.id, "   ");
  calendar().clearCompletedTodos();
  writesDone();
  EXPECT_TRUE(store->load().empty());
  EXPECT_EQ(model->notices().error(), std::nullopt);
}

TEST_F(TodosTest, AnUnreadableOrNewerTodoFileIsNeverWrittenOver) {
  fs::create_directories(dir / "data");
  const fs::path file = dir / "data" / "todos.sundrelane";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"unreadable", [&] { std::ofstream(file) << "not a sealed file"; }, "the saved list couldn’t be read"},
      {"newer", [&] { SealedFile<TodoFileFormat>(dir / "data", box).save({9, {}}); },
       "the list was saved by a newer version of Orvik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    c.make();
    const std::string before = [&] {
      std::ifstream in(file, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    todoStore();
    calendar().setTodos({todo("New")});
    calendar().persistTodos();
    writesDone();
    ASSERT_TRUE(model->notices().error());
    EXPECT_TRUE(model->notices().error()->starts_with(std::string("Couldn’t save your to-do list: ") + c.reason))
        << *model->notices().error();
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    model->notices().clear(orvik::NoticeContext::Line::error);
  }
}

TEST_F(TodosTest, WithoutSecureStorageChangesStayInMemoryAndTheUserIsToldOnce) {
  top().storeOpening().openStore(KeychainStore("test.service", memory),
                                 []() -> fs::path { throw std::runtime_error("no folder"); });
  ASSERT_TRUE(waitUntil([&] { return !top().storeOpening().isStarting(); }));
  model->notices().clear(orvik::NoticeContext::Line::error);
  calendar().setTodos({todo("A")});
  calendar().toggleTodo(calendar().todos()[0].id);
  EXPECT_EQ(model->notices().error(), std::string(CalendarTexts::todosNotKept));
  model->notices().clear(orvik::NoticeContext::Line::error);
  calendar().deleteTodo(calendar().todos()[0].id);
  EXPECT_EQ(model->notices().error(), std::nullopt);
  EXPECT_TRUE(calendar().todos().empty());
  calendar().saveEvent(CalendarEvent::make("Trip", currentDate(), currentDate() + 1h, false));
  EXPECT_EQ(calendar().calendarMessage(), std::string(CalendarTexts::calendarNotKept));
  EXPECT_EQ(calendar().calendarEvents().size(), 1u);
}

TEST_F(TodosTest, PeopleToAssignAreListedOnceAndSorted) {
  TodoItem a = todo("a"), b = todo("b"), c = todo("c");
  a.assignee = "Vesna";
  b.assignee = "Vesna";
  c.assignee = "zed";
  calendar().setTodos({a, b, c, todo("mine")});
  Mailbox mailbox;
  mailbox.personas.push_back(Persona{Uuid::random(), "  Ana  Berg", "", ""});
  top().mail().setMailbox(mailbox);
  FriendsBox friends = FriendsState::emptyBox();
  friends.friends.push_back(Persona{Uuid::random(), "vesna", "@v", ""});
  friends.friends.push_back(Persona{Uuid::random(), "Bo", "@b", ""});
  top().friends().setFriendsBox(friends);
  EXPECT_EQ(calendar().assignablePeople(), (std::vector<std::string>{"Ana", "Bo", "Vesna", "zed"}));
}

}  // namespace todos_tests
