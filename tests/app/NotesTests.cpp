// The notes state's operations: the delayed save, the sealed file and the notes folder, start-up with
// plain bodies, storage switches, failures and their sentences, quitting, and dictation into a note.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <fstream>

#include <QSignalSpy>

#include "ChatModelFixture.hpp"
#include "Notes/NotesState.hpp"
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

// The notes state made from a context of its own: a settings file, a clock the test moves, a folder chooser
// that answers what the test says, and a scripted recogniser. No app model, no window.
class NotesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  fs::path data = dir / "data";
  fs::path folder = dir / "notes";
  std::vector<fs::path> trashed;
  std::optional<fs::path> panelAnswer;  // what the folder chooser answers; none: cancelled
  int panels = 0;
  std::shared_ptr<ScriptedDictation> dictation = std::make_shared<ScriptedDictation>();
  SecretBox box{SecretBox::generateKey()};
  std::unique_ptr<NotesState> notes;

  void SetUp() override {
    fs::create_directories(folder);
    notes = notesState();
  }

  std::unique_ptr<NotesState> notesState() {
    AppContext context;
    context.settings = std::make_shared<SettingsStore>(dir / "settings.json");
    context.timers = std::make_shared<FakeTimers>(clock);
    context.askForFolder = [this](FolderPanelRequest) -> QCoro::Task<std::optional<fs::path>> {
      ++panels;
      co_return panelAnswer ? std::optional<fs::path>(panelAnswer->lexically_normal()) : std::nullopt;
    };
    context.dictation = dictation;
    auto state = std::make_unique<NotesState>(std::move(context));
    state->setStore(std::make_shared<NoteStore>(data, box));
    return state;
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
    ASSERT_TRUE(waitUntil([&] { return !notes->isSaving(); }));
  }

  // Makes a note through newNote and gives its id.
  Uuid made() {
    QCoro::waitFor(notes->newNote());
    return *notes->selectedNoteID();
  }
};

std::string bodyOf(const NotesState& notes, const Uuid& id) { return notes.findNote(id)->body; }

}  // namespace

TEST_F(NotesTest, ABurstOfEditsIsWrittenOnce800msAfterTheLast) {
  const Uuid id = made();
  for (int i = 0; i < 10; ++i) {
    notes->updateNote(id, "Plan " + std::to_string(i));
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
  QSignalSpy pageWanted(notes.get(), &NotesState::pageWanted);
  const Uuid first = made();
  EXPECT_EQ(made(), first);
  notes->updateNote(first, " \n ");  // only spaces and line breaks is still blank
  EXPECT_EQ(made(), first);
  EXPECT_EQ(notes->notes().size(), 1u);
  EXPECT_EQ(pageWanted.count(), 3);  // each asks for the notes page

  const Date before = notes->notes()[0].updated;
  notes->updateNote(first, " \n ");  // the same body changes nothing
  EXPECT_EQ(notes->notes()[0].updated, before);
}

TEST_F(NotesTest, DeletingSelectsTheFirstNoteOfTheDisplayOrder) {
  Note older = Note::make("older", currentDate() - std::chrono::hours(2));
  older.pinned = true;
  const Note newer = Note::make("newer", currentDate() - std::chrono::hours(1));
  const Note gone = Note::make("gone", currentDate());
  notes->setNotes({gone, newer, older});

  notes->setSelectedNoteID(newer.id);
  notes->deleteNote(gone.id);  // another note's deletion keeps the selection
  EXPECT_EQ(notes->selectedNoteID(), newer.id);
  notes->deleteNote(newer.id);
  EXPECT_EQ(notes->selectedNoteID(), older.id);  // the pinned note leads
  notes->deleteNote(older.id);
  EXPECT_EQ(notes->selectedNoteID(), std::nullopt);
}

TEST_F(NotesTest, StorageSwitchesWriteTheFileAndSendItToTheTrash) {
  notes->setPlainNoteFolder(plainFolder(folder));
  const Uuid id = made();
  notes->updateNote(id, "Budget review, 3 May\nnumbers");
  QCoro::waitFor(notes->setStorage(id, NoteStorage::plainFile));
  saveNow();
  const std::string name = *notes->findNote(id)->fileName;
  EXPECT_TRUE(name.starts_with("budget-review-3-may-")) << name;
  EXPECT_EQ(readText(folder / name), "Budget review, 3 May\nnumbers");
  EXPECT_EQ(sealed()[0].body, "");  // the text lives only in its file

  QCoro::waitFor(notes->setStorage(id, NoteStorage::encrypted));
  EXPECT_EQ(trashed, std::vector<fs::path>{folder / name});
  saveNow();
  EXPECT_EQ(sealed()[0].body, "Budget review, 3 May\nnumbers");
  EXPECT_EQ(sealed()[0].fileName, std::nullopt);

  // Without a folder the chooser asks; cancelling changes nothing and schedules no save.
  notes->setPlainNoteFolder(std::nullopt);
  QCoro::waitFor(notes->setStorage(id, NoteStorage::plainFile));
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(notes->findNote(id)->storage, NoteStorage::encrypted);
  EXPECT_FALSE(notes->isSaving());
}

TEST_F(NotesTest, StartUpReadsPlainBodiesAndNeverWritesOneItCouldNotRead) {
  writeText(folder / "plan-aaaaaa.md", "Plan from disk");
  writeText(folder / "bad-bbbbbb.md", std::string("\xff\xfe not text"));
  const Note plan = plainNote("", "plan-aaaaaa.md");
  const Note bad = plainNote("", "bad-bbbbbb.md");
  notes->setPlainNoteFolder(plainFolder(folder));
  notes->setNotes({plan, bad});
  notes->loadPlainNoteBodies();
  EXPECT_EQ(bodyOf(*notes, plan.id), "Plan from disk");
  EXPECT_EQ(notes->message(), NotesTexts::fileMissing(std::string("bad-bbbbbb.md")));

  // Choosing the same folder again marks every plain note; the unread one is still left alone.
  panelAnswer = folder;
  EXPECT_TRUE(QCoro::waitFor(notes->chooseNotesFolder()));
  saveNow();
  EXPECT_EQ(readText(folder / "bad-bbbbbb.md"), std::string("\xff\xfe not text"));
  EXPECT_EQ(readText(folder / "plan-aaaaaa.md"), "Plan from disk");
}

TEST_F(NotesTest, AFolderChosenLaterGivesItsTextToNotesNeverRead) {
  const Note kept = plainNote("", "kept-aaaaaa.md");
  const Note absent = plainNote("", "absent-bbbbbb.md");
  notes->setNotes({kept, absent});
  notes->loadPlainNoteBodies();
  EXPECT_EQ(notes->message(), std::string(NotesTexts::folderMissing));

  fs::path later = dir / "later";
  fs::create_directories(later);
  writeText(later / "kept-aaaaaa.md", "Kept text");
  panelAnswer = later;
  EXPECT_TRUE(QCoro::waitFor(notes->chooseNotesFolder()));
  EXPECT_EQ(bodyOf(*notes, kept.id), "Kept text");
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
         notes->setStore(std::make_shared<NoteStore>(dir / "blocked", box));
         notes->updateNote(made(), "x");
         saveNow();
       },
       "Couldn\u2019t save your notes: "},
      {"the chosen folder is a Library section",
       [this] {
         notes->setLibrary({}, {dir / "section"});
         panelAnswer = dir / "section";
         EXPECT_FALSE(QCoro::waitFor(notes->chooseNotesFolder()));
         EXPECT_EQ(notes->folderRefusal(), std::string(NotesTexts::sectionFolder));
       },
       std::string(NotesTexts::sectionFolder)},
      {"the chosen folder lies inside a Library section",
       [this] {
         fs::create_directories(dir / "section" / "inner");
         notes->setLibrary({}, {dir / "section"});
         panelAnswer = dir / "section" / "inner";
         EXPECT_FALSE(QCoro::waitFor(notes->chooseNotesFolder()));
         EXPECT_EQ(notes->folderRefusal(), std::string(NotesTexts::nestedSectionFolder));
         // The next choice that is taken clears the refusal.
         panelAnswer = dir / "elsewhere";
         fs::create_directories(dir / "elsewhere");
         EXPECT_TRUE(QCoro::waitFor(notes->chooseNotesFolder()));
         EXPECT_EQ(notes->folderRefusal(), std::nullopt);
       },
       std::string(NotesTexts::nestedSectionFolder)},
      {"the file was changed by another program since it was read",
       [this] {
         writeText(folder / "plan-aaaaaa.md", "Plan");
         const Note plan = plainNote("", "plan-aaaaaa.md");
         notes->setPlainNoteFolder(plainFolder(folder));
         notes->setNotes({plan});
         notes->loadPlainNoteBodies();
         writeText(folder / "plan-aaaaaa.md", "Plan, edited elsewhere");
         notes->updateNote(plan.id, "Plan, edited here");
         saveNow();
         EXPECT_EQ(readText(folder / "plan-aaaaaa.md"), "Plan, edited elsewhere");
         EXPECT_TRUE(notes->dirtyNoteIDs().contains(plan.id));
       },
       "Couldn\u2019t write \u201CPlan, edited here\u201D to the notes folder: "},
  };
  for (const Case& c : cases) {
    notes = notesState();
    fs::create_directories(dir / "section");
    c.act();
    ASSERT_TRUE(notes->message().has_value()) << c.name;
    EXPECT_TRUE(notes->message()->starts_with(c.expected)) << c.name << ": " << *notes->message();
  }
}

TEST_F(NotesTest, AFailedFileWriteIsTriedAgainAtTheNextSave) {
  notes->setPlainNoteFolder(plainFolder(folder));
  const Uuid id = made();
  QCoro::waitFor(notes->setStorage(id, NoteStorage::plainFile));
  const std::string name = *notes->findNote(id)->fileName;
  fs::create_directories(folder / name);  // a folder where the file goes: the write fails
  notes->updateNote(id, "Retry me");
  saveNow();
  EXPECT_TRUE(notes->message()->starts_with("Couldn\u2019t write \u201CRetry me\u201D"));
  fs::remove(folder / name);
  notes->togglePin(id);  // any later change saves again
  saveNow();
  EXPECT_EQ(readText(folder / name), "Retry me");
  EXPECT_FALSE(notes->dirtyNoteIDs().contains(id));
}

TEST_F(NotesTest, QuittingWritesTheSaveStillWaiting) {
  notes->setPlainNoteFolder(plainFolder(folder));
  const Uuid id = made();
  QCoro::waitFor(notes->setStorage(id, NoteStorage::plainFile));
  notes->updateNote(id, "Last words");
  const std::string name = *notes->findNote(id)->fileName;
  notes.reset();
  EXPECT_EQ(readText(folder / name), "Last words");
  ASSERT_EQ(sealed().size(), 1u);
  EXPECT_EQ(sealed()[0].id, id);
}

TEST_F(NotesTest, DictationWritesMarkersWordsAndSpacesAndKeepsTyping) {
  const Uuid id = made();
  notes->updateNote(id, "Agenda");
  notes->toggleNoteRecording(id);
  EXPECT_EQ(notes->recordingNoteID(), id);
  EXPECT_TRUE(notes->isDictating());
  const std::string marked = bodyOf(*notes, id);
  EXPECT_TRUE(marked.starts_with("Agenda\n\n[Listening from ")) << marked;
  EXPECT_TRUE(marked.ends_with("]\n"));

  dictation->text("first");
  dictation->text("first words");
  EXPECT_EQ(bodyOf(*notes, id), marked + "first words");
  dictation->end(std::nullopt);  // the recogniser's pause: a space, then the next session
  EXPECT_EQ(dictation->starts, 2);
  dictation->text("more");
  EXPECT_EQ(bodyOf(*notes, id), marked + "first words more");

  notes->updateNote(id, bodyOf(*notes, id) + ", typed");  // typing while it listens is kept
  dictation->text("more and more");
  EXPECT_EQ(bodyOf(*notes, id), marked + "first words more, typed and more");

  dictation->end(DictationError(DictationError::Case::failed, "the audio ended"));
  EXPECT_EQ(notes->recordingNoteID(), std::nullopt);
  EXPECT_FALSE(notes->isDictating());
  EXPECT_EQ(notes->message(), "Dictation stopped: the audio ended");
}

TEST_F(NotesTest, DictationStopsOnTheButtonAnErrorAtStartOrTheNotesDeletion) {
  const Uuid a = made();
  notes->updateNote(a, "A");
  notes->toggleNoteRecording(a);
  const Uuid b = Note::make("B", currentDate()).id;
  notes->toggleNoteRecording(b);  // any button stops the running recording and starts none
  EXPECT_EQ(notes->recordingNoteID(), std::nullopt);
  EXPECT_EQ(dictation->stops, 1);
  dictation->text("last word");  // the stopped session's last words still arrive
  dictation->end(std::nullopt);
  EXPECT_TRUE(bodyOf(*notes, a).ends_with("]\nlast word"));
  EXPECT_EQ(dictation->starts, 1);

  const Uuid empty = made();
  dictation->refuse = DictationError(DictationError::Case::noMicrophone);
  notes->toggleNoteRecording(empty);
  EXPECT_TRUE(bodyOf(*notes, empty).starts_with("Meeting notes, "));  // the marker stays
  EXPECT_EQ(notes->recordingNoteID(), std::nullopt);
  EXPECT_FALSE(notes->isDictating());
  EXPECT_EQ(notes->message(), "Orvik couldn't find a microphone.");

  dictation->refuse.reset();
  notes->toggleNoteRecording(a);
  notes->deleteNote(a);
  EXPECT_EQ(notes->recordingNoteID(), std::nullopt);
  EXPECT_EQ(dictation->stops, 2);
}

}  // namespace notes_tests
