#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/AppContext.hpp"
#include "Library/Workspace.hpp"
#include "Notes/Note.hpp"
#include "Notes/NoteStore.hpp"
#include "Notes/PlainNoteFolder.hpp"
#include "Platform/Uuid.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The notes: the list, the selection, the notes folder of plain-file notes, the delayed save of the sealed
// file and the plain files, dictation into a note, and the notes page's message line. Made once from the
// app's context; what a note change does elsewhere (the palette, the Library review, the to-do and date
// finders, the place shown) leaves through its signals, which the App connects. Main thread only.
class NotesState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The notes page's message line: a failure to read or write, or a folder refused; "" without one.
  Q_PROPERTY(QString message READ messageForQml NOTIFY messageChanged)
  // Dictation is offered only where a recogniser is.
  Q_PROPERTY(bool canDictate READ canDictate CONSTANT)

 public:
  explicit NotesState(AppContext context, QObject* parent = nullptr);
  ~NotesState() override;

  ORVIK_STATE_SINGLETON(NotesState, "orvikNotesState")

  // What the change of `notes` being published touched: one note's content, only which notes there are
  // (a note added or removed, the others unchanged), or anything (every other change). Read while
  // notesChanged is delivered, so a cache of derived note texts redoes only what changed.
  struct NoteChange {
    enum class Kind { whole, arrangement, one } kind = Kind::whole;
    sundrelane::Uuid id{};  // the note of `one`
  };

  const std::vector<sundrelane::Note>& notes() const noexcept { return notes_; }
  // Replaces every note (a whole change).
  void setNotes(std::vector<sundrelane::Note> notes);
  const NoteChange& lastNoteChange() const noexcept { return noteChange_; }
  Q_SIGNAL void notesChanged();

  const std::optional<sundrelane::Uuid>& selectedNoteID() const noexcept { return selectedNoteID_; }
  void setSelectedNoteID(std::optional<sundrelane::Uuid> id);
  Q_SIGNAL void selectedNoteIDChanged();
  // The first note whose id is selectedNoteID; nothing without a selection or a match.
  std::optional<sundrelane::Note> selectedNote() const;
  // The note with `id`, or nullptr; valid until `notes` next changes.
  const sundrelane::Note* findNote(const sundrelane::Uuid& id) const;

  const std::optional<std::string>& message() const noexcept { return message_; }
  void setMessage(std::optional<std::string> message);
  Q_SIGNAL void messageChanged();

  // The sealed notes file; none while storage is not open or could not be read (then nothing is written).
  const std::shared_ptr<sundrelane::NoteStore>& store() const noexcept { return store_; }
  void setStore(std::shared_ptr<sundrelane::NoteStore> store) { store_ = std::move(store); }
  // Reads `store` on the thread pool and shows its notes, then the plain-file bodies; an unreadable file
  // leaves the list empty, says so, and is never written this run. isLoading meanwhile.
  QCoro::Task<> open(std::shared_ptr<sundrelane::NoteStore> store);
  bool isLoading() const noexcept { return loading_; }

  // The folder of plain-file notes, reopened at start from "notesFolderBookmark" while it exists.
  const std::optional<sundrelane::PlainNoteFolder>& plainNoteFolder() const noexcept { return plainNoteFolder_; }
  void setPlainNoteFolder(std::optional<sundrelane::PlainNoteFolder> folder) { plainNoteFolder_ = std::move(folder); }

  // Where new notes live: read at start from "defaultNoteStorage" ("plainFile", else encrypted); setting it
  // stores its raw value there.
  sundrelane::NoteStorage defaultNoteStorage() const noexcept { return defaultNoteStorage_; }
  void setDefaultNoteStorage(sundrelane::NoteStorage storage);

  // The Library sections a note can be saved into, in order, and their folders, which a notes folder may
  // neither be, hold nor lie in. Set by the App as the Library changes.
  const std::vector<sundrelane::Workspace>& librarySections() const noexcept { return sections_; }
  void setLibrary(std::vector<sundrelane::Workspace> sections, std::vector<std::filesystem::path> folders);
  Q_SIGNAL void librarySectionsChanged();

  // At start, once `notes` is loaded: reads the text of each plain-file note from the notes folder. A note
  // whose file cannot be read keeps its empty body and is never written until the user changes it; the
  // message line names its file, or says that the folder itself is missing.
  void loadPlainNoteBodies();
  // Shows the notes page and selects a blank note, or makes one (first in the list) and selects it. New
  // notes are plain files when defaultNoteStorage says so and a folder is there or chosen now; otherwise
  // encrypted.
  QCoro::Task<> newNote();
  // Sets the body of note `id` and its `updated` to now, marks it changed and schedules the save; nothing
  // for an unknown id or an equal body.
  void updateNote(const sundrelane::Uuid& id, std::string body);
  // Flips the pin of note `id` and schedules the save; `updated` stays.
  void togglePin(const sundrelane::Uuid& id);
  // Moves note `id` to `storage`: into the notes folder (asking for one when none is set; nothing when the
  // user cancels) under a name made from its title, or back into the sealed file, its file going to the
  // Trash. Nothing when it is there already.
  QCoro::Task<> setStorage(sundrelane::Uuid id, sundrelane::NoteStorage storage);
  // Asks for the notes folder and takes it into use: gives false when the user cancels or the folder is,
  // holds or lies in a Library section (the message line says so). The plain-file notes are written into
  // the chosen folder at once; those whose text was never read take the folder's file first when it has one.
  QCoro::Task<bool> chooseNotesFolder();
  // Why the folder of the last choice was refused; nothing when it was taken or the choice cancelled.
  const std::optional<std::string>& folderRefusal() const noexcept { return folderRefusal_; }
  // Hands note `id` to the Library review as new pages of section `section` in the folder "notes".
  void saveNoteToLibrary(const sundrelane::Uuid& id, const sundrelane::Uuid& section);
  // Hands the selected note to the to-do finder, or to the date finder.
  void findTodos();
  void findDates();
  // Removes note `id` (its file goes to the Trash), ends a recording into it, selects the first note of
  // the display order when it was selected, and schedules the save.
  void deleteNote(const sundrelane::Uuid& id);
  // Replaces any pending save by one 0.8 seconds from now: the sealed notes file (the newest list is the
  // last written), then the changed plain files.
  void saveNotesSoon();
  // Writes the file of every changed plain-file note into the notes folder; a failed write stays marked
  // and is tried again at the next save. Nothing without a folder.
  void writePlainNotes();
  // Writes a save still waiting for its delay (or whose sealed write runs) now, and every changed plain
  // file, blocking until they are on disk. At quit, so that no change is lost.
  void flush();
  // Whether a delayed save waits or a sealed write runs.
  bool isSaving() const noexcept { return savePending_ || writesRunning_ > 0; }
  const std::set<sundrelane::Uuid>& dirtyNoteIDs() const noexcept { return dirtyNoteIDs_; }

  // Puts the text of note `id` on the clipboard as plain text, its web links without tracking parameters;
  // the note stays as it is.
  void copyNote(const sundrelane::Uuid& id) const;

  // Whether dictation is there to offer.
  bool canDictate() const noexcept { return context_.dictation != nullptr; }
  // The note being recorded into, if any.
  const std::optional<sundrelane::Uuid>& recordingNoteID() const noexcept { return recordingNoteID_; }
  Q_SIGNAL void recordingNoteIDChanged();
  // Whether the recogniser listens for a note now.
  bool isDictating() const noexcept { return dictating_; }
  Q_SIGNAL void dictatingChanged(bool dictating);
  // Ends the running recording (whichever note it writes into); else starts recording into note `id` with
  // a start marker. Failures end the recording with their sentence on the message line.
  void toggleNoteRecording(const sundrelane::Uuid& id);

  // What a note does elsewhere, for the App to carry out.
  // The notes page is to be shown.
  Q_SIGNAL void pageWanted();
  // A note's text is to go to the Library review as new pages of `section` in the folder "notes".
  Q_SIGNAL void libraryImportAsked(const std::string& text, const std::string& title, const sundrelane::Uuid& section);
  // A note's text is to be read for to-dos, or for dates.
  Q_SIGNAL void todosAsked(const std::string& text, const std::string& title);
  Q_SIGNAL void datesAsked(const std::string& text, const std::string& title);
  // A save ended: what the notes hold now is on disk (or its failure on the message line).
  Q_SIGNAL void saved();

 private:
  QString messageForQml() const;
  // Changes `notes` in place through `edit` (given the list) and publishes notesChanged as `change`.
  template <class Edit>
  void modifyNotes(NoteChange change, Edit&& edit) {
    std::forward<Edit>(edit)(notes_);
    noteChange_ = change;
    emit notesChanged();
    noteChange_ = NoteChange{};
  }
  // Changes note `id` in place through `edit` and publishes it; nothing for an unknown id.
  template <class Edit>
  void modifyNote(const sundrelane::Uuid& id, Edit&& edit) {
    auto found = std::find_if(notes_.begin(), notes_.end(), [&](const sundrelane::Note& n) { return n.id == id; });
    if (found == notes_.end()) return;
    modifyNotes({NoteChange::Kind::one, id}, [&](auto&) { std::forward<Edit>(edit)(*found); });
  }
  void restoreSettings();
  void setRecordingNoteID(std::optional<sundrelane::Uuid> id);
  void setDictating(bool dictating);
  // One listening session into note `id`, while it is still the recording note.
  QCoro::Task<> listenIntoNote(sundrelane::Uuid id);
  void stopNoteRecording();
  QCoro::Task<> saveNotesNow();
  std::vector<sundrelane::Note> sealedNotes() const;

  AppContext context_;
  std::vector<sundrelane::Note> notes_;
  NoteChange noteChange_;
  std::optional<sundrelane::Uuid> selectedNoteID_;
  std::optional<sundrelane::Uuid> recordingNoteID_;
  std::optional<std::string> message_;
  std::optional<std::string> folderRefusal_;
  std::shared_ptr<sundrelane::NoteStore> store_;
  std::optional<sundrelane::PlainNoteFolder> plainNoteFolder_;
  sundrelane::NoteStorage defaultNoteStorage_ = sundrelane::NoteStorage::encrypted;
  std::vector<sundrelane::Workspace> sections_;
  std::vector<std::filesystem::path> sectionFolders_;
  bool loading_ = false;
  bool dictating_ = false;

  struct NoteFileWrites;  // orders the sealed file's writes: an older list never lands after a newer one
  std::shared_ptr<NoteFileWrites> noteFileWrites_;
  std::uint64_t noteWriteSerial_ = 0;
  int writesRunning_ = 0;
  std::unique_ptr<TimerHandle> saveTask_;
  bool savePending_ = false;
  std::set<sundrelane::Uuid> dirtyNoteIDs_;
  // Plain-file notes whose text was never read from a file nor written by the user: never written.
  std::set<sundrelane::Uuid> unreadNoteIDs_;
  // The session of the running recording, so that a session that ended stops touching the note.
  std::uint64_t dictationSession_ = 0;
};

}  // namespace orvik
