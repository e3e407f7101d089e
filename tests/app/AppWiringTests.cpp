// What the App connects between the notes and the rest of the app: the place a new note shows, the
// palette finding a saved note's new text and opening the note, and the Library sections offered to a note;
// and between the calendar and the rest: the full calendar's place, a to-do's chat, the sentences it says,
// a locked chat's title, a sent message's offer, the week's first day and the people to give to-dos to;
// and between the agent and the rest: its sheet's flag, the chat model's name, and what opens a run.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

#include "App/App.hpp"
#include "Calendar/CalendarTexts.hpp"
#include "ChatModelFixture.hpp"

namespace app_wiring_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
// The state, not the core's record of the saved calendar.
using orvik::CalendarState;

namespace {

class AppWiringTest : public ChatModelTest {
 protected:
  App app{*model};
  NotesState& notes = app.notes();
  CalendarState& calendar = app.calendar();

  bool paletteShows(std::string_view query, const std::string& title) {
    for (const auto& item : app.palette().items(query))
      if (item.title == title) return true;
    return false;
  }
};

}  // namespace

TEST_F(AppWiringTest, ANewNoteShowsTheNotesPageAndItsSavedTextReachesThePalette) {
  model->setShowPalette(true);
  QCoro::waitFor(notes.newNote());
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  const Uuid id = *notes.selectedNoteID();
  notes.updateNote(id, "Harbour visit\nbring the tide tables");
  EXPECT_FALSE(paletteShows("harbour", "Harbour visit"));  // not before the save
  clock->advance(800ms);
  ASSERT_TRUE(waitUntil([&] { return paletteShows("harbour", "Harbour visit"); }));

  // A row of the palette opens its note.
  model->setSidebarMode(SidebarMode::chats);
  notes.setSelectedNoteID(std::nullopt);
  for (const auto& item : app.palette().items("harbour"))
    if (item.title == "Harbour visit") app.palette().run(item);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  EXPECT_EQ(notes.selectedNoteID(), id);
}

TEST_F(AppWiringTest, TheLibrarySectionsAndTheirFoldersReachTheNotes) {
  Workspace work;
  work.id = Uuid::random();
  work.name = "Work";
  model->setWorkspaces({work});
  model->setScopedURLs({{work.id, dir / "Work"}});
  EXPECT_EQ(notes.librarySections(), std::vector<Workspace>{work});
  model->setWorkspaces({});
  EXPECT_TRUE(notes.librarySections().empty());
}

TEST_F(AppWiringTest, TheFullCalendarTakesThePlaceOfThePageShownAndGivesItBack) {
  model->setSidebarMode(SidebarMode::notes);
  model->toggleFullCalendar();
  EXPECT_EQ(model->sidebarMode(), SidebarMode::calendar);
  model->toggleFullCalendar();
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
}

TEST_F(AppWiringTest, AToDosChatOpensOnTheChatPage) {
  Conversation chat = chatWith({user("Book the room")}, "Planning");
  model->setConversations({chat});
  model->setSidebarMode(SidebarMode::notes);
  calendar.openConversation(chat.id);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->selectedID(), chat.id);
  calendar.openConversation(Uuid::random());
  EXPECT_EQ(model->infoNotice(), std::string(CalendarTexts::conversationGone));
}

TEST_F(AppWiringTest, TheCalendarsSentencesReachTheWindowsLines) {
  calendar.storageFailed();
  calendar.addTodo("Book the room");
  EXPECT_EQ(model->errorMessage(), std::string(CalendarTexts::todosNotKept));
  emit calendar.errorReported(std::nullopt);
  EXPECT_EQ(model->errorMessage(), std::nullopt);
  emit calendar.noticeReported("Added 2 to-dos.");
  EXPECT_EQ(model->infoNotice(), std::string("Added 2 to-dos."));
}

TEST_F(AppWiringTest, ALockedChatsTitleLeavesItsToDos) {
  const Uuid chat = Uuid::random();
  calendar.setTodos({TodoItem::make("Book the room", "Planning", chat, std::nullopt, currentDate()),
                     TodoItem::make("From a note", "A note", std::nullopt, std::nullopt, currentDate())});
  emit app.locks().chatLocked(chat);
  EXPECT_EQ(calendar.todos()[0].source, std::nullopt);
  EXPECT_EQ(calendar.todos()[1].source, std::string("A note"));
}

TEST_F(AppWiringTest, TheChatListsAndWritesFollowTheLocks) {
  LocksState& locks = app.locks();
  const Conversation shown = Conversation::started(false, false);
  const Conversation hidden = Conversation::started(false, false);
  model->setConversations({shown, hidden});
  model->setSelectedID(shown.id);
  ASSERT_EQ(model->visibleConversations().size(), 2u);

  // Each list of the locks reaches the model's lists, which were worked out before it changed.
  locks.setHiddenIDs({hidden.id});
  EXPECT_EQ(model->visibleConversations().size(), 1u);
  locks.setHiddenRevealed({hidden.id});
  EXPECT_EQ(model->visibleConversations().size(), 2u);
  ASSERT_EQ(model->searchableConversations().size(), 1u);
  locks.setLockRecords({{shown.id, LockRecord{}}});
  EXPECT_TRUE(model->searchableConversations().empty());
  const Uuid sealed = Uuid::random();
  locks.setLockedHeaders({{sealed, LockedChatHeader{sealed, currentDate(), false}}});
  ASSERT_EQ(model->visibleLockedHeaders().size(), 1u);
  QCoro::waitFor(model->deleteConversation(sealed));
  EXPECT_FALSE(locks.lockedHeaders().contains(sealed)) << "a deleted chat leaves the locks";
}

TEST_F(AppWiringTest, ALockedChatLeftIsSealedThroughTheModelsSaveQueue) {
  openStore();
  LocksState& locks = app.locks();
  const Conversation locked = Conversation::started(false, false);
  const Conversation other = Conversation::started(false, false);
  model->setConversations({locked, other});
  model->setSelectedID(locked.id);
  ASSERT_TRUE(QCoro::waitFor(locks.lockChat(locked.id, "correct horse", false)));
  model->setSelectedID(other.id);
  ASSERT_TRUE(waitUntil([&] { return locks.lockedHeaders().contains(locked.id); }));
  EXPECT_EQ(model->findConversation(locked.id), model->conversations().end());
  waitForSaves();
  const auto listed = model->store()->listAll();
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const StoredChat& chat) {
    return std::holds_alternative<LockedChatHeader>(chat.value);
  })) << "the file on disk is sealed";
}

TEST_F(AppWiringTest, TheLockScreensFollowTheSheetTheSelectionAndTheChats) {
  LocksState& locks = app.locks();
  QSignalSpy sheet(&locks, &LocksState::sheetChanged);
  QSignalSpy chats(&locks, &LocksState::chatsChanged);
  model->setLockSheet(LockSheetKind::reveal());
  EXPECT_EQ(sheet.count(), 1);
  EXPECT_EQ(locks.host().lockSheet(), LockSheetKind::reveal());
  model->setSelectedID(Uuid::random());
  model->setConversations({Conversation::started(false, false)});
  locks.setLockedHeaders({{*model->selectedID(), LockedChatHeader{*model->selectedID(), currentDate(), false}}});
  EXPECT_EQ(chats.count(), 3);
  EXPECT_EQ(locks.shownSealedChat(), model->selectedID());
}

TEST_F(AppWiringTest, TheLocksSentencesReachTheWindowsLines) {
  emit app.locks().errorReported("Couldn’t lock the chat safely: disk full It is still open.");
  EXPECT_EQ(model->errorMessage(), std::string("Couldn’t lock the chat safely: disk full It is still open."));
  emit app.locks().noticeReported("The lock is off. This chat is saved like any other chat.");
  EXPECT_EQ(model->infoNotice(), std::string("The lock is off. This chat is saved like any other chat."));
}

TEST_F(AppWiringTest, ASentMessageThatNamesAToDoWithTheCalendarOffersToMoveIt) {
  calendar.addTodo("Book the dentist");
  emit model->messageSending("Put book the dentist in my calendar");
  ASSERT_TRUE(model->calendarMoveSuggestion().has_value());
  EXPECT_EQ(model->calendarMoveSuggestion()->text, "Book the dentist");
  model->dropMoveSuggestion();
  EXPECT_FALSE(calendar.calendarMoveSuggestion().has_value());
}

TEST_F(AppWiringTest, TheWeeksFirstDayAndThePeopleReachTheCalendar) {
  model->preferences().setWeekStart(2);
  EXPECT_EQ(calendar.weekStart(), 2);
  Mailbox mailbox;
  mailbox.personas.push_back(Persona{Uuid::random(), "Ana Berg", "", ""});
  model->setMailbox(mailbox);
  FriendsBox friends = types::emptyFriendsBox();
  friends.friends.push_back(Persona{Uuid::random(), "Bo", "@b", ""});
  model->setFriendsBox(friends);
  EXPECT_EQ(calendar.assignablePeople(), (std::vector<std::string>{"Ana", "Bo"}));
}

TEST_F(AppWiringTest, AStoreOpenedAtStartReachesTheCalendarAndItsListsReachTheModel) {
  SecretBox box(SecretBox::generateKey());
  auto todos = std::make_shared<TodoStore>(dir / "data", box);
  emit model->todoStoreOpened(todos);
  EXPECT_EQ(calendar.todoStore(), todos);
  const TodoItem item = TodoItem::make("Book the room", std::nullopt, std::nullopt, std::nullopt, currentDate());
  emit model->todosRead({item});
  EXPECT_EQ(model->todos(), std::vector<TodoItem>{item});
  emit model->calendarRead(std::nullopt);
  EXPECT_TRUE(calendar.calendarMessage().has_value());
}

TEST_F(AppWiringTest, TheAgentFollowsItsSheetsFlagAndTheChatModel) {
  AgentState& agent = app.agent();
  QSignalSpy shown(&agent, &AgentState::shownChanged);
  model->setShowAgent(true);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_TRUE(agent.shown());
  agent.setShown(false);
  EXPECT_FALSE(model->showAgent());
  EXPECT_EQ(shown.count(), 2);

  QSignalSpy named(&agent, &AgentState::modelNameChanged);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string model;
  };
  const Case cases[] = {
      {"the model names", [&] { model->setModelNames({{"ollama", "m2"}, {"anthropic", "c1"}}); }, "m2"},
      {"the provider", [&] { model->setProviderKind(ProviderKind::anthropic); }, "c1"},
      {"the local chat models", [&] {
         model->setProviderKind(ProviderKind::ollama);
         named.clear();
         model->setChatModels({"m2", "m3"});
       }, "m2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    named.clear();
    c.change();
    EXPECT_GE(named.count(), 1);
    EXPECT_EQ(agent.modelName(), c.model);
  }
}

TEST_F(AppWiringTest, AnAgentMessageOpensTheAgentsRunWhileTheAppIsThere) {
  struct Case {
    const char* name;
    std::function<void()> open;
    std::string goal;
  };
  const Case cases[] = {
      {"a message", [&] { EXPECT_TRUE(model->send("/agent Plan the week")); }, "Plan the week"},
      {"the palette or the chat's menu", [&] { model->openAgent(""); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.agent().stopAgent();
    model->setShowAgent(false);
    c.open();
    ASSERT_NE(app.agent().agentRun(), nullptr);
    EXPECT_EQ(app.agent().agentRun()->goal(), c.goal);
    EXPECT_TRUE(model->showAgent());
  }

  // A handler the services gave stays; once the App is gone, a message only shows the sheet.
  std::vector<std::string> goals;
  Services services = testServices();
  services.openAgentHandler = [&goals](const std::string& goal) { goals.push_back(goal); };
  std::unique_ptr<AppModel> given = makeModel(std::move(services));
  std::unique_ptr<AppModel> plain = makeModel();
  {
    App withHandler(*given);
    App top(*plain);
    EXPECT_TRUE(given->send("/agent Sort the mail"));
    EXPECT_EQ(goals, std::vector<std::string>{"Sort the mail"});
    EXPECT_EQ(withHandler.agent().agentRun(), nullptr);
  }
  EXPECT_TRUE(plain->send("/agent Later"));
  EXPECT_TRUE(plain->showAgent());
  EXPECT_TRUE(given->send("/agent Again"));
  EXPECT_EQ(goals.size(), 2u);
}

}  // namespace app_wiring_tests
