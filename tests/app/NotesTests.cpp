// The app model's notes operations: the delayed save, the sealed file and the notes folder, start-up with
// plain bodies, storage switches, failures and their sentences, quitting, and dictation into a note.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <fstream>

#include "ChatModelFixture.hpp"
#include "Notes/NotesTexts.hpp"
#include "support/FileText.hpp"

namespace notes_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A recogniser the test speaks through: it keeps the callbacks of the session it started and fails its
// start when told to.
class ScriptedDictation final : public DictationSession {
 public:
  QCoro::Task<> start(std::string, OnText onText, OnEnd onEnd) override {
    ++starts;
    if (refuse) throw *refuse;
    text = std::move(onText);
    end = std::move(onEnd);
    co_return;
  }
  void stop() override { ++stops; }

  OnText text;
  OnEnd end;
  std::optional<DictationError> refuse;
  int starts = 0;
  int stops = 0;
};

class NotesTest : public ChatModelTest {
 protected:
  fs::path data = dir / "data";
  fs::path folder = dir / "notes";
  std::vector<fs::path> trashed;
  std::optional<fs::path> panelAnswer;  // what the folder chooser answers; none: cancelled
  int panels = 0;
  std::shared_ptr<ScriptedDictation> dictation = std::make_shared<ScriptedDictation>();
  SecretBox box{SecretBox::generateKey()};

  void SetUp() override {
    fs::create_directories(folder);
    model = notesModel();
  }

  std::unique_ptr<AppModel> notesModel() {
    Services services = testServices();
    services.folderPanel = [this](FolderPanelRequest, std::function<void(std::optional<fs::path>)> answer) {
      ++panels;
      answer(panelAnswer);
    };
    services.dictation = dictation;
    auto m = makeModel(std::move(services));
    m->setNoteStore(std::make_shared<NoteStore>(data, box));
    return m;
  }

  PlainNoteFolder plainFolder(const fs::path& root) {
    return PlainNoteFolder(root, [this](const fs::path& file) { trashed.push_back(file); });
  }

  // The notes in the sealed file, or nothing when it is missing.
  std::vector<Note> sealed() { return NoteStore(data, box).load(); }

  static Note plainNote(std::string body, std::string fileName) {
    Note note = Note::make(std::move(body), currentDate());
    note.storage = NoteStorage::plainFile;
    note.fileName = std::move(fileName);
    return note;
  }

  // Moves the clock past the delay and waits for the save to finish.
  void saveNow() {
    clock->advance(800ms);
    ASSERT_TRUE(waitUntil([&] { return !model->isSavingNotes(); }));
  }

  // Makes a note through newNote and gives its id.
  Uuid made() {
    QCoro::waitFor(model->newNote());
    return *model->selectedNoteID();
  }
};

std::string bodyOf(const AppModel& model, const Uuid& id) { return model.findNote(id)->body; }

}  // namespace

TEST_F(NotesTest, ABurstOfEditsIsWrittenOnce800msAfterTheLast) {
  const Uuid id = made();
  for (int i = 0; i < 10; ++i) {
    model->updateNote(id, "Plan " + std::to_string(i));
    clock->advance(100ms);
  }
  clock->advance(600ms);
  settle(50ms);
  EXPECT_FALSE(fs::exists(data / "notes.sundrelane"));  // 0.7 s after the last edit
  saveNow();
  ASSERT_EQ(sealed().size(), 1u);
  EXPECT_EQ(sealed()[0].body, "Plan 9");
}

TEST_F(NotesTest, NewNoteReusesABlankNoteAndEditsMoveTheEditedLine) {
  const Uuid first = made();
  EXPECT_EQ(made(), first);
  model->updateNote(first, " \n ");  // only spaces and line breaks is still blank
  EXPECT_EQ(made(), first);
  EXPECT_EQ(model->notes().size(), 1u);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);

  const Date before = model->notes()[0].updated;
  model->updateNote(first, " \n ");  // the same body changes nothing
  EXPECT_EQ(model->notes()[0].updated, before);
}

TEST_F(NotesTest, DeletingSelectsTheFirstNoteOfTheDisplayOrder) {
  Note older = Note::make("older", currentDate() - std::chrono::hours(2));
  older.pinned = true;
  const Note newer = Note::make("newer", currentDate() - std::chrono::hours(1));
  const Note gone = Note::make("gone", currentDate());
  model->setNotes({gone, newer, older});

  model->setSelectedNoteID(newer.id);
  model->deleteNote(gone.id);  // another note's deletion keeps the selection
  EXPECT_EQ(model->selectedNoteID(), newer.id);
  model->deleteNote(newer.id);
  EXPECT_EQ(model->selectedNoteID(), older.id);  // the pinned note leads
  model->deleteNote(older.id);
  EXPECT_EQ(model->selectedNoteID(), std::nullopt);
}

TEST_F(NotesTest, StorageSwitchesWriteTheFileAndSendItToTheTrash) {
  model->setPlainNoteFolder(plainFolder(folder));
  const Uuid id = made();
  model->updateNote(id, "Budget review, 3 May\nnumbers");
  QCoro::waitFor(model->setStorage(id, NoteStorage::plainFile));
  saveNow();
  const std::string name = *model->findNote(id)->fileName;
  EXPECT_TRUE(name.starts_with("budget-review-3-may-")) << name;
  EXPECT_EQ(readText(folder / name), "Budget review, 3 May\nnumbers");
  EXPECT_EQ(sealed()[0].body, "");  // the text lives only in its file

  QCoro::waitFor(model->setStorage(id, NoteStorage::encrypted));
  EXPECT_EQ(trashed, std::vector<fs::path>{folder / name});
  saveNow();
  EXPECT_EQ(sealed()[0].body, "Budget review, 3 May\nnumbers");
  EXPECT_EQ(sealed()[0].fileName, std::nullopt);

  // Without a folder the chooser asks; cancelling changes nothing and schedules no save.
  model->setPlainNoteFolder(std::nullopt);
  QCoro::waitFor(model->setStorage(id, NoteStorage::plainFile));
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(model->findNote(id)->storage, NoteStorage::encrypted);
  EXPECT_FALSE(model->isSavingNotes());
}

TEST_F(NotesTest, StartUpReadsPlainBodiesAndNeverWritesOneItCouldNotRead) {
  writeText(folder / "plan-aaaaaa.md", "Plan from disk");
  writeText(folder / "bad-bbbbbb.md", std::string("\xff\xfe not text"));
  const Note plan = plainNote("", "plan-aaaaaa.md");
  const Note bad = plainNote("", "bad-bbbbbb.md");
  model->setPlainNoteFolder(plainFolder(folder));
  model->setNotes({plan, bad});
  model->loadPlainNoteBodies();
  EXPECT_EQ(bodyOf(*model, plan.id), "Plan from disk");
  EXPECT_EQ(model->notesMessage(), NotesTexts::fileMissing(std::string("bad-bbbbbb.md")));

  // Choosing the same folder again marks every plain note; the unread one is still left alone.
  panelAnswer = folder;
  EXPECT_TRUE(QCoro::waitFor(model->chooseNotesFolder()));
  saveNow();
  EXPECT_EQ(readText(folder / "bad-bbbbbb.md"), std::string("\xff\xfe not text"));
  EXPECT_EQ(readText(folder / "plan-aaaaaa.md"), "Plan from disk");
}

TEST_F(NotesTest, AFolderChosenLaterGivesItsTextToNotesNeverRead) {
  const Note kept = plainNote("", "kept-aaaaaa.md");
  const Note absent = plainNote("", "absent-bbbbbb.md");
  model->setNotes({kept, absent});
  model->loadPlainNoteBodies();
  EXPECT_EQ(model->notesMessage(), std::string(NotesTexts::folderMissing));

  fs::path later = dir / "later";
  fs::create_directories(later);
  writeText(later / "kept-aaaaaa.md", "Kept text");
  panelAnswer = later;
  EXPECT_TRUE(QCoro::waitFor(model->chooseNotesFolder()));
  EXPECT_EQ(bodyOf(*model, kept.id), "Kept text");
  EXPECT_EQ(readText(later / "kept-aaaaaa.md"), "Kept text");
  EXPECT_FALSE(fs::exists(later / "absent-bbbbbb.md"));  // an empty body that was never read is not written
}

TEST_F(NotesTest, EachFailureSaysItsSentenceAndLosesNothing) {
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string expected;  // the start of notesMessage
  };
  const std::vector<Case> cases = {
      {"the sealed file cannot be written",
       [this] {
         writeText(dir / "blocked", "a file where the data folder should be");
         model->setNoteStore(std::make_shared<NoteStore>(dir / "blocked", box));
         model->updateNote(made(), "x");
         saveNow();
       },
       "Couldn\u2019t save your notes: "},
      {"the chosen folder is a Library section",
       [this] {
         model->setScopedURLs({{Uuid::random(), dir / "section"}});
         panelAnswer = dir / "section";
         EXPECT_FALSE(QCoro::waitFor(model->chooseNotesFolder()));
       },
       std::string(NotesTexts::sectionFolder)},
      {"the chosen folder lies inside a Library section",
       [this] {
         fs::create_directories(dir / "section" / "inner");
         model->setScopedURLs({{Uuid::random(), dir / "section"}});
         panelAnswer = dir / "section" / "inner";
         EXPECT_FALSE(QCoro::waitFor(model->chooseNotesFolder()));
       },
       std::string(NotesTexts::nestedSectionFolder)},
      {"the file was changed by another program since it was read",
       [this] {
         writeText(folder / "plan-aaaaaa.md", "Plan");
         const Note plan = plainNote("", "plan-aaaaaa.md");
         model->setPlainNoteFolder(plainFolder(folder));
         model->setNotes({plan});
         model->loadPlainNoteBodies();
         writeText(folder / "plan-aaaaaa.md", "Plan, edited elsewhere");
         model->updateNote(plan.id, "Plan, edited here");
         saveNow();
         EXPECT_EQ(readText(folder / "plan-aaaaaa.md"), "Plan, edited elsewhere");
         EXPECT_TRUE(model->dirtyNoteIDs().contains(plan.id));
       },
       "Couldn\u2019t write \u201CPlan, edited here\u201D to the notes folder: "},
  };
  for (const Case& c : cases) {
    model = notesModel();
    fs::create_directories(dir / "section");
    c.act();
    ASSERT_TRUE(model->notesMessage().has_value()) << c.name;
    EXPECT_TRUE(model->notesMessage()->starts_with(c.expected)) << c.name << ": " << *model->notesMessage();
  }
}

TEST_F(NotesTest, AFailedFileWriteIsTriedAgainAtTheNextSave) {
  model->setPlainNoteFolder(plainFolder(folder));
  const Uuid id = made();
  QCoro::waitFor(model->setStorage(id, NoteStorage::plainFile));
  const std::string name = *model->findNote(id)->fileName;
  fs::create_directories(folder / name);  // a folder where the file goes: the write fails
  model->updateNote(id, "Retry me");
  saveNow();
  EXPECT_TRUE(model->notesMessage()->starts_with("Couldn\u2019t write \u201CRetry me\u201D"));
  fs::remove(folder / name);
  model->togglePin(id);  // any later change saves again
  saveNow();
  EXPECT_EQ(readText(folder / name), "Retry me");
  EXPECT_FALSE(model->dirtyNoteIDs().contains(id));
}

TEST_F(NotesTest, QuittingWritesTheSaveStillWaiting) {
  model->setPlainNoteFolder(plainFolder(folder));
  const Uuid id = made();
  QCoro::waitFor(model->setStorage(id, NoteStorage::plainFile));
  model->updateNote(id, "Last words");
  const std::string name = *model->findNote(id)->fileName;
  model.reset();
  EXPECT_EQ(readText(folder / name), "Last words");
  ASSERT_EQ(sealed().size(), 1u);
  EXPECT_EQ(sealed()[0].id, id);
}

TEST_F(NotesTest, DictationWritesMarkersWordsAndSpacesAndKeepsTyping) {
  const Uuid id = made();
  model->updateNote(id, "Agenda");
  model->toggleNoteRecording(id);
  EXPECT_EQ(model->recordingNoteID(), id);
  EXPECT_TRUE(model->isDictating());
  const std::string marked = bodyOf(*model, id);
  EXPECT_TRUE(marked.starts_with("Agenda\n\n[Listening from ")) << marked;
  EXPECT_TRUE(marked.ends_with("]\n"));

  dictation->text("first");
  dictation->text("first words");
  EXPECT_EQ(bodyOf(*model, id), marked + "first words");
  dictation->end(std::nullopt);  // the recogniser's pause: a space, then the next session
  EXPECT_EQ(dictation->starts, 2);
  dictation->text("more");
  EXPECT_EQ(bodyOf(*model, id), marked + "first words more");

  model->updateNote(id, bodyOf(*model, id) + ", typed");  // typing while it listens is kept
  dictation->text("more and more");
  EXPECT_EQ(bodyOf(*model, id), marked + "first words more, typed and more");

  dictation->end(DictationError(DictationError::Case::failed, "the audio ended"));
  EXPECT_EQ(model->recordingNoteID(), std::nullopt);
  EXPECT_FALSE(model->isDictating());
  EXPECT_EQ(model->notesMessage(), "Dictation stopped: the audio ended");
}

TEST_F(NotesTest, DictationStopsOnTheButtonAnErrorAtStartOrTheNotesDeletion) {
  const Uuid a = made();
  model->updateNote(a, "A");
  model->toggleNoteRecording(a);
  const Uuid b = Note::make("B", currentDate()).id;
  model->toggleNoteRecording(b);  // any button stops the running recording and starts none
  EXPECT_EQ(model->recordingNoteID(), std::nullopt);
  EXPECT_EQ(dictation->stops, 1);
  dictation->text("last word");  // the stopped session's last words still arrive
  dictation->end(std::nullopt);
  EXPECT_TRUE(bodyOf(*model, a).ends_with("]\nlast word"));
  EXPECT_EQ(dictation->starts, 1);

  const Uuid empty = made();
  dictation->refuse = DictationError(DictationError::Case::noMicrophone);
  model->toggleNoteRecording(empty);
  EXPECT_TRUE(bodyOf(*model, empty).starts_with("Meeting notes, "));  // the marker stays
  EXPECT_EQ(model->recordingNoteID(), std::nullopt);
  EXPECT_FALSE(model->isDictating());
  EXPECT_EQ(model->notesMessage(), "Orvik couldn't find a microphone.");

  dictation->refuse.reset();
  model->toggleNoteRecording(a);
  model->deleteNote(a);
  EXPECT_EQ(model->recordingNoteID(), std::nullopt);
  EXPECT_EQ(dictation->stops, 2);
}

}  // namespace notes_tests
