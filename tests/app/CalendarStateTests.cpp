// The calendar state alone, made from a context of its own and the surroundings a test gives: no app
// model, no window.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Calendar/CalendarState.hpp"
#include "Calendar/CalendarTexts.hpp"
#include "ChatModelFixture.hpp"
#include "NoticeLog.hpp"

namespace calendar_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
// The state, not the core's record of the saved calendar.
using orvik::CalendarState;
using Finding = CalendarTexts::Finding;
using Refusal = CalendarTexts::Refusal;

namespace {

// Each test calls the calendar state directly and checks it through its getters, its signals and
// the messages caught in a log. The settings live in a temporary folder and the timers run on a
// fake clock. The state reaches the rest of the app through three callbacks that read the
// fixture's own fields, so a test changes the chats, the locked ids or the page shown simply by
// writing to them. Where work finishes later, the test waits for the state to stop being busy
// before it looks at the result.
class CalendarStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  SecretBox box{SecretBox::generateKey()};
  std::vector<Conversation> chats;
  std::set<Uuid> locked;
  SidebarMode place = SidebarMode::notes;
  NoticeLog log;
  // Both references point into the log, so clearing errors clears the log's own list. They must be
  // declared after it.
  std::vector<std::string>& errors = log.errors;
  std::vector<std::string>& notices = log.infos;
  // Declared last because made() uses the log, the folder and the clock, which must exist by then.
  // It is also destroyed first, while the fields its callbacks read are still alive.
  std::unique_ptr<CalendarState> state = made();

  std::unique_ptr<CalendarState> made() {
    AppContext context = log.context();
    context.settings = std::make_shared<SettingsStore>(dir / "settings.json");
    context.timers = std::make_shared<FakeTimers>(clock);
    auto made = std::make_unique<CalendarState>(std::move(context));
    CalendarState::Surroundings around;
    // The pointer leads into the chats vector, so it holds only until the next chat is added.
    // Tests therefore add their chats before asking the state about them.
    around.findChat = [this](const Uuid& id) -> const Conversation* {
      for (const Conversation& chat : chats)
        if (chat.id == id) return &chat;
      return nullptr;
    };
    // True for every id not in the locked set, even one with no chat, so a chat that is gone
    // differs from a locked one only by findChat returning null.
    around.chatNameable = [this](const Uuid& id) { return !locked.contains(id); };
    around.place = [this] { return place; };
    made->setSurroundings(std::move(around));
    return made;
  }

  Conversation chat(std::string title) {
    Conversation made = Conversation::make(Uuid::random(), std::move(title), currentDate(), Sensitivity::normal,
                                           {user("Book the room")}, std::nullopt, std::nullopt);
    // The fixture keeps its own copy; the returned chat is tied to it by id alone.
    chats.push_back(made);
    return made;
  }
};

}  // namespace

TEST_F(CalendarStateTest, StoreHandlesNotifyOnEveryAssignmentAndValuesOnlyOnChange) {
  QSignalSpy todoStore(state.get(), &CalendarState::todoStoreChanged);
  state->setTodoStore(nullptr);
  state->setTodoStore(nullptr);
  EXPECT_EQ(todoStore.count(), 2);
  QSignalSpy eventStore(state.get(), &CalendarState::calendarStoreChanged);
  state->setCalendarStore(nullptr);
  state->setCalendarStore(nullptr);
  EXPECT_EQ(eventStore.count(), 2);
  QSignalSpy filter(state.get(), &CalendarState::todoFilterChanged);
  state->setTodoFilter(std::string("Vesna"));
  state->setTodoFilter(std::string("Vesna"));
  EXPECT_EQ(filter.count(), 1);
}

TEST_F(CalendarStateTest, ListChangesAreWrittenToTheStore) {
  state->setTodoStore(std::make_shared<TodoStore>(dir / "data", box));
  state->addTodo("  Book the room \n");
  // Only white space, so it adds no item: three calls leave two to-dos.
  state->addTodo(" \n ");
  state->addTodo("Send the figures");
  // New to-dos go to the front, so index 1 is the first one added, "Book the room".
  state->toggleTodo(state->todos()[1].id);
  // The list is written in the background, and reading the folder before the write ends could find
  // an older list.
  ASSERT_TRUE(waitUntil([&] { return !state->isWritingTodos(); }, 10s));
  // A second store on the same folder with the same key reads what was really written, not the
  // state's memory.
  const std::vector<TodoItem> saved = TodoStore(dir / "data", box).load();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].text, "Send the figures");
  EXPECT_EQ(saved[1].text, "Book the room");
  EXPECT_TRUE(saved[1].done);
  EXPECT_TRUE(errors.empty());
}

TEST_F(CalendarStateTest, WithoutSecureStorageEachListSaysOnceThatItIsNotKept) {
  state->storageFailed();
  state->addTodo("a");
  state->addTodo("b");
  EXPECT_EQ(errors, (std::vector<std::string>{std::string(CalendarTexts::todosNotKept)}));
  state->saveEvent(CalendarEvent::make("Trip", currentDate(), currentDate() + 1h, false));
  EXPECT_EQ(state->calendarMessage(), std::string(CalendarTexts::calendarNotKept));
  // With the message cleared, a repeated warning from the second save would show up again.
  state->setCalendarMessage(std::nullopt);
  state->saveEvent(CalendarEvent::make("Trip", currentDate(), currentDate() + 1h, false));
  EXPECT_EQ(state->calendarMessage(), std::nullopt);
  EXPECT_EQ(state->calendarEvents().size(), 2u);
}

TEST_F(CalendarStateTest, AnUnreadableCalendarSaysSoAndStartsEmpty) {
  // No value stands for a calendar that could not be read, as opposed to an empty list.
  state->calendarRead(std::nullopt);
  EXPECT_TRUE(state->calendarEvents().empty());
  EXPECT_TRUE(state->calendarMessage().has_value());
  const CalendarEvent trip = CalendarEvent::make("Trip", currentDate(), currentDate() + 1h, false);
  state->calendarRead(std::vector<CalendarEvent>{trip});
  EXPECT_EQ(state->calendarEvents(), std::vector<CalendarEvent>{trip});
}

TEST_F(CalendarStateTest, TheFullCalendarGoesBackToThePageShownBeforeIt) {
  struct Case {
    const char* name;
    SidebarMode shown;
    SidebarMode before;  // previousModeBeforeCalendar as the calendar was opened
    SidebarMode wanted;
  };
  const Case cases[] = {
      {"from the notes", SidebarMode::notes, SidebarMode::chats, SidebarMode::calendar},
      {"from the Library", SidebarMode::wiki, SidebarMode::chats, SidebarMode::calendar},
      {"back to the notes", SidebarMode::calendar, SidebarMode::notes, SidebarMode::notes},
      {"back to the mail", SidebarMode::calendar, SidebarMode::mail, SidebarMode::mail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place = c.shown;
    // The opening rows start from a page other than the one shown, so the last check proves it is
    // replaced: from the Library, chats becomes wiki. With the calendar already shown, mail is
    // asked for and stays remembered.
    state->setPreviousModeBeforeCalendar(c.before);
    std::vector<SidebarMode> wanted;
    const auto connection = QObject::connect(state.get(), &CalendarState::placeWanted,
                                             [&](SidebarMode mode) { wanted.push_back(mode); });
    state->toggleFullCalendar();
    // The slot writes to this pass's list, which ends with the pass. Left connected, it would be
    // called again in the next one.
    QObject::disconnect(connection);
    EXPECT_EQ(wanted, std::vector<SidebarMode>{c.wanted});
    EXPECT_EQ(state->previousModeBeforeCalendar(), c.shown == SidebarMode::calendar ? c.before : c.shown);
  }
}

TEST_F(CalendarStateTest, AToDoNamesItsChatOnlyWhileTheChatCanBeNamed) {
  const Conversation planning = chat("Planning");
  const Conversation secret = chat("Secret plans");
  // The chat stays in the list, so it is found but may not be named.
  locked.insert(secret.id);
  const Uuid gone = Uuid::random();
  struct Case {
    const char* name;
    std::optional<Uuid> chat;
    std::optional<std::string> source;
    std::optional<std::string> line;
    std::optional<Uuid> goesTo;
  };
  // A found chat's current title wins over the stored source, and a locked chat gives the fixed
  // text and no chat to open, even though its title was stored. Without a chat, the source alone
  // makes the line.
  const Case cases[] = {
      {"a chat", planning.id, std::nullopt, CalendarTexts::fromSource("Planning"), planning.id},
      {"an older copy of the title is not shown", planning.id, "Old title", CalendarTexts::fromSource("Planning"),
       planning.id},
      {"a locked chat", secret.id, "Secret plans", std::string(CalendarTexts::fromHiddenChat), std::nullopt},
      {"a chat that is gone", gone, std::nullopt, std::nullopt, std::nullopt},
      {"a note", std::nullopt, "A note", CalendarTexts::fromSource("A note"), std::nullopt},
      {"the user's own", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CalendarState::TodoOrigin origin =
        state->todoOrigin(TodoItem::make("Book the room", c.source, c.chat, std::nullopt, currentDate()));
    EXPECT_EQ(origin.line, c.line);
    EXPECT_EQ(origin.chat, c.goesTo);
  }
}

TEST_F(CalendarStateTest, OpeningAToDosChatAsksForItOrSaysItIsGone) {
  const Conversation planning = chat("Planning");
  std::vector<Uuid> wanted;
  QObject::connect(state.get(), &CalendarState::conversationWanted, [&](const Uuid& id) { wanted.push_back(id); });
  state->openConversation(planning.id);
  // No chat has this id, so the user gets a notice and no signal is sent.
  state->openConversation(Uuid::random());
  EXPECT_EQ(wanted, std::vector<Uuid>{planning.id});
  EXPECT_EQ(notices, std::vector<std::string>{std::string(CalendarTexts::conversationGone)});
}

TEST_F(CalendarStateTest, WithoutALibraryModelAnExtractionIsRefusedAndNothingIsBusy) {
  for (const bool dates : {false, true}) {
    SCOPED_TRACE(dates ? "dates" : "to-dos");
    // Each pass expects exactly one message, so the previous pass's refusal must go first.
    errors.clear();
    if (dates) state->extractEvents("Dentist tomorrow at 9", "A note");
    else state->extractTodos("Book the room", "A note");
    ASSERT_TRUE(waitUntil([&] { return !state->todoBusy(); }));
    EXPECT_EQ(errors, (std::vector<std::string>{
                          CalendarTexts::refusal(Refusal::noModel, dates ? Finding::dates : Finding::todos)}));
    EXPECT_FALSE(state->todoReview().has_value());
    EXPECT_FALSE(state->eventReview().has_value());
  }
}

TEST_F(CalendarStateTest, AMessageNamingAnOpenToDoWithTheCalendarOffersToMoveIt) {
  state->addTodo("Book the dentist");
  // The message writes the to-do in lower case, so the match ignores case, while the offer carries
  // the to-do's own text.
  state->messageSent("Put book the dentist in my calendar");
  ASSERT_TRUE(state->calendarMoveSuggestion().has_value());
  EXPECT_EQ(state->calendarMoveSuggestion()->text, "Book the dentist");
  // A message that names no to-do withdraws the earlier offer.
  state->messageSent("Thanks");
  EXPECT_FALSE(state->calendarMoveSuggestion().has_value());
}

}  // namespace calendar_state_tests
