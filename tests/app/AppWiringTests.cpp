// What the App connects between the notes and the rest of the app: the place a new note shows, the
// palette finding a saved note's new text and opening the note, and the Library sections offered to a note.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "App/App.hpp"
#include "ChatModelFixture.hpp"

namespace app_wiring_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;

namespace {

class AppWiringTest : public ChatModelTest {
 protected:
  App app{*model};
  NotesState& notes = app.notes();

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

}  // namespace app_wiring_tests
