// What the App connects between the notes and the rest of the app: the place a new note shows, the
// palette finding a saved note's new text and opening the note, and the Library sections offered to a note;
// and between the calendar and the rest: the full calendar's place, a to-do's chat, the sentences it says,
// a locked chat's title, a sent message's offer, the week's first day and the people to give to-dos to.
#include <gtest/gtest.h>

#include <QCoroTask>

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
  emit model->chatLocked(chat);
  EXPECT_EQ(calendar.todos()[0].source, std::nullopt);
  EXPECT_EQ(calendar.todos()[1].source, std::string("A note"));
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

}  // namespace app_wiring_tests
