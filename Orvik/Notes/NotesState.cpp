// The notes: making, editing, pinning, moving and deleting notes, the notes folder, the delayed save,
// handing a note to the Library review, and dictation into a note.
#include "Base/Clipboard.hpp"
#include "NotesState.hpp"

#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QTime>

#include <algorithm>
#include <mutex>

#include "Base/BackgroundJob.hpp"
#include "Base/StateSingleton.hpp"
#include "AppModel/QmlValue.hpp"
#include "Library/LinkCleaner.hpp"
#include "Library/SectionFolders.hpp"
#include "Notes/NotesTexts.hpp"
#include "Platform/Bytes.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// How long the notes wait after a change before they are written.
constexpr std::chrono::milliseconds noteSaveDelay{800};

bool isPlainFile(const Note& note) { return note.storage == NoteStorage::plainFile; }

}  // namespace

// The sealed file's writes run on the thread pool, so two may overlap: each takes a serial when its list
// is taken, and a write whose list is older than the one already on disk is dropped.
struct NotesState::NoteFileWrites {
  // Held for the whole save, so checking the serial and writing the file are one step for the pool
  // threads and for flush, which writes on the thread that calls it.
  std::mutex mutex;
  // The serial of the newest list saved so far. Serials start at 1, so 0 lets the first write
  // through.
  std::uint64_t written = 0;

  // If serial 5 gets the lock before serial 4, 5 is saved and 4 then returns without writing. A
  // save that throws leaves `written` as it was, so a failed list does not count as being on disk.
  void write(NoteStore& store, const std::vector<Note>& notes, std::uint64_t serial) {
    std::lock_guard lock(mutex);
    if (serial <= written) return;
    store.save(notes);
    written = serial;
  }
};

NotesState::NotesState(AppContext context, QObject* parent) : QObject(parent), context_(std::move(context)) {
  restoreSettings();
}

NotesState::~NotesState() {
  // A note change still waiting for its delayed save is written now.
  flush();
}

void NotesState::restoreSettings() {
  // A missing or unknown value counts as encrypted.
  defaultNoteStorage_ = context_.settings->readString("defaultNoteStorage") == "plainFile" ? NoteStorage::plainFile
                                                                                           : NoteStorage::encrypted;
  // A folder bookmark is the folder's absolute path; a folder that is gone leaves plain notes without one.
  const auto bookmark = context_.settings->readBytes("notesFolderBookmark");
  if (!bookmark || bookmark->empty()) return;
  const fs::path folder(stringOf(*bookmark));
  // With the error code, a path that cannot be examined counts as no folder instead of throwing
  // out of the constructor.
  std::error_code error;
  if (folder.is_absolute() && fs::is_directory(folder, error)) plainNoteFolder_ = PlainNoteFolder(folder);
}

// An equal list publishes nothing. The empty change passed on is a whole one, telling caches to
// redo every note.
void NotesState::setNotes(std::vector<Note> notes) {
  if (notes == notes_) return;
  modifyNotes({}, [&](std::vector<Note>& list) { list = std::move(notes); });
}

// The new value is stored before the signal, so listeners read it; the equality check keeps a
// listener that sets the same id from starting a loop.
void NotesState::setSelectedNoteID(std::optional<Uuid> id) {
  if (id == selectedNoteID_) return;
  selectedNoteID_ = id;
  emit selectedNoteIDChanged();
}

void NotesState::setMessage(std::optional<std::string> message) {
  if (message == message_) return;
  message_ = std::move(message);
  emit messageChanged();
}

QString NotesState::messageForQml() const { return message_ ? qmlvalue::text(*message_) : QString(); }

void NotesState::setRecordingNoteID(std::optional<Uuid> id) {
  if (id == recordingNoteID_) return;
  recordingNoteID_ = id;
  emit recordingNoteIDChanged();
}

void NotesState::setDictating(bool dictating) {
  if (dictating == dictating_) return;
  dictating_ = dictating;
  emit dictatingChanged(dictating);
}

// The folders are taken before the comparison because they can change while the sections stay
// equal. They need no signal: chooseNotesFolder reads them afresh at each choice.
void NotesState::setLibrary(std::vector<Workspace> sections, std::vector<fs::path> folders) {
  sectionFolders_ = std::move(folders);
  if (sections == sections_) return;
  sections_ = std::move(sections);
  emit librarySectionsChanged();
}

QCoro::Task<> NotesState::open(std::shared_ptr<NoteStore> store) {
  store_ = store;
  loading_ = true;
  QPointer<NotesState> self(this);
  // The lambda holds its own share of the store, so the read can finish even if this object is
  // gone by then.
  auto loading = onPool([store] { return store->load(); });
  auto loaded = co_await loading;
  // The object may be destroyed while the pool reads; from here on no member may be touched unless
  // `self` still points to it.
  if (!self) co_return;
  loading_ = false;
  if (!loaded) {
    setMessage(std::string(NotesTexts::unreadable));
    store_ = nullptr;  // never used again this run, so the file is never written
    co_return;
  }
  // The notes must be in the list before their bodies are loaded, since the loading walks the list
  // and fills it in place.
  setNotes(std::move(loaded).value());
  loadPlainNoteBodies();
}

void NotesState::findTodos() {
  if (const auto note = selectedNote()) emit todosAsked(note->body, note->title());
}

void NotesState::findDates() {
  if (const auto note = selectedNote()) emit datesAsked(note->body, note->title());
}

// Gives a copy, which stays valid when the list changes, unlike the pointer from findNote.
std::optional<Note> NotesState::selectedNote() const {
  if (!selectedNoteID_) return std::nullopt;
  if (const Note* note = findNote(*selectedNoteID_)) return *note;
  return std::nullopt;
}

const Note* NotesState::findNote(const Uuid& id) const {
  const auto found = std::find_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.id == id; });
  return found == notes_.end() ? nullptr : &*found;
}

void NotesState::setDefaultNoteStorage(NoteStorage storage) {
  defaultNoteStorage_ = storage;
  context_.writeSetting([&](SettingsStore& settings) { settings.write("defaultNoteStorage", std::string(rawValue(storage))); });
}

void NotesState::loadPlainNoteBodies() {
  const bool anyPlain = std::any_of(notes_.begin(), notes_.end(), isPlainFile);
  // Every plain note is marked before the folder is checked, so without a folder the empty bodies
  // are still kept from being written. A successful read below takes the mark away again.
  for (const Note& note : notes_)
    if (isPlainFile(note)) unreadNoteIDs_.insert(note.id);
  if (!plainNoteFolder_) {
    if (anyPlain) setMessage(std::string(NotesTexts::folderMissing));
    return;
  }
  std::optional<std::string> missing;
  // Published once for all bodies, as a whole change, since several notes may get their text here.
  // They are not marked dirty: the text just came from their files.
  modifyNotes({}, [&](std::vector<Note>& notes) {
    for (Note& note : notes) {
      if (!isPlainFile(note)) continue;
      std::optional<std::string> text = note.fileName ? plainNoteFolder_->read(*note.fileName) : std::nullopt;
      if (text) {
        note.body = std::move(*text);
        unreadNoteIDs_.erase(note.id);
      } else {
        // Each missing file replaces the one before, so with several missing the message names the
        // last.
        missing = NotesTexts::fileMissing(note.fileName);
      }
    }
  });
  if (missing) setMessage(missing);
}

QCoro::Task<> NotesState::newNote() {
  emit pageWanted();
  // A note holding only spaces or line breaks counts as blank and is selected again, so repeated
  // calls do not pile up empty notes.
  const auto blank = std::find_if(notes_.begin(), notes_.end(),
                                  [](const Note& n) { return Text::trimWhitespaceAndNewlines(n.body).empty(); });
  if (blank != notes_.end()) {
    setSelectedNoteID(blank->id);
    co_return;
  }
  Note note = Note::make({}, currentDate());
  if (defaultNoteStorage_ == NoteStorage::plainFile) {
    bool folder = plainNoteFolder_.has_value();
    if (!folder) {
      QPointer<NotesState> self(this);
      folder = co_await chooseNotesFolder();
      if (!self) co_return;
    }
    // When the user cancels the choice or the folder is refused, the note is still made, but keeps
    // the storage it was created with.
    if (folder) {
      note.storage = NoteStorage::plainFile;
      note.fileName = PlainNoteFolder::fileName(note);
      // Marked although its text is empty, so that the next save creates the file.
      dirtyNoteIDs_.insert(note.id);
    }
  }
  // Copied now because the note is moved into the list on the next line.
  const Uuid id = note.id;
  modifyNotes({NoteChange::Kind::arrangement}, [&](std::vector<Note>& notes) { notes.insert(notes.begin(), std::move(note)); });
  setSelectedNoteID(id);
  saveNotesSoon();
}

void NotesState::updateNote(const Uuid& id, std::string body) {
  const Note* note = findNote(id);
  // An editor handing back the text it was just given ends here, so it neither changes the edit
  // time nor starts a save.
  if (note == nullptr || note->body == body) return;
  modifyNote(id, [&](Note& n) {
    n.body = std::move(body);
    n.updated = currentDate();
  });
  // Now the user's text: written even when the file was never read (the folder keeps a file it never saw).
  unreadNoteIDs_.erase(id);
  // Encrypted notes are marked too; writePlainNotes passes over them.
  dirtyNoteIDs_.insert(id);
  saveNotesSoon();
}

void NotesState::togglePin(const Uuid& id) {
  if (findNote(id) == nullptr) return;
  // The note is not marked dirty: a pin is no change of its text, so its plain file is not
  // rewritten.
  modifyNote(id, [](Note& n) { n.pinned = !n.pinned; });
  saveNotesSoon();
}

// The id is taken by value because the coroutine can wait on the folder panel, and a reference
// might not outlive that wait.
QCoro::Task<> NotesState::setStorage(Uuid id, NoteStorage storage) {
  const Note* note = findNote(id);
  if (note == nullptr) co_return;
  if (note->effectiveStorage() == storage) {
    // A plain-file note whose folder went missing: choosing its storage again is how the folder is found.
    if (storage == NoteStorage::plainFile && !plainNoteFolder_) co_await chooseNotesFolder();
    co_return;
  }
  if (storage == NoteStorage::plainFile) {
    if (!plainNoteFolder_) {
      QPointer<NotesState> self(this);
      const bool chosen = co_await chooseNotesFolder();
      if (!self || !chosen) co_return;
      // Looked up again because the list can change while the panel is open: the old pointer may
      // be stale, and the note may be deleted or already moved.
      note = findNote(id);
      if (note == nullptr || note->effectiveStorage() == storage) co_return;
    }
    modifyNote(id, [](Note& n) {
      if (!n.fileName) n.fileName = PlainNoteFolder::fileName(n);
      n.storage = NoteStorage::plainFile;
    });
    dirtyNoteIDs_.insert(id);
  } else {
    // A file whose text was never read holds text the note does not: it stays in the folder.
    if (note->fileName && plainNoteFolder_ && !unreadNoteIDs_.contains(id)) plainNoteFolder_->trash(*note->fileName);
    modifyNote(id, [](Note& n) {
      n.storage = NoteStorage::encrypted;
      n.fileName.reset();
    });
    unreadNoteIDs_.erase(id);
  }
  saveNotesSoon();
}

QCoro::Task<bool> NotesState::chooseNotesFolder() {
  if (!context_.askForFolder) co_return false;
  // Cleared before the panel opens, so a cancelled choice does not show the refusal of an earlier
  // one.
  folderRefusal_.reset();
  QPointer<NotesState> self(this);
  FolderPanelRequest request{std::string(NotesTexts::folderPanelMessage), std::string(NotesTexts::folderPanelButton),
                             context_.documentsFolder ? context_.documentsFolder() : fs::path()};
  const std::optional<fs::path> chosen = co_await context_.askForFolder(std::move(request));
  if (!self || !chosen) co_return false;
  const fs::path& folder = *chosen;
  if (!folder.is_absolute()) co_return false;

  // A folder that is, holds or lies in a Library section would mix notes with pages.
  switch (SectionFolders::overlap(folder, sectionFolders_)) {
    case SectionFolders::Overlap::same: folderRefusal_ = std::string(NotesTexts::sectionFolder); break;
    case SectionFolders::Overlap::nested: folderRefusal_ = std::string(NotesTexts::nestedSectionFolder); break;
    case SectionFolders::Overlap::none: break;
  }
  if (folderRefusal_) {
    setMessage(folderRefusal_);
    co_return false;
  }
  // The path is stored as plain bytes, the form restoreSettings turns back into a path at the next
  // start.
  const std::string bookmark = folder.string();
  context_.writeSetting(
      [&](SettingsStore& settings) { settings.write("notesFolderBookmark", Bytes(bookmark.begin(), bookmark.end())); });
  setPlainNoteFolder(PlainNoteFolder(folder));

  // A note whose text was never read takes the chosen folder's file when it has one; one that has none
  // stays unwritten, so an empty body never lands on the user's file.
  std::optional<std::string> missing;
  // Say A was read before, B is unread with a file in this folder, and C is unread without one. B
  // takes its file's text here, then A and B are written below and C is skipped.
  modifyNotes({}, [&](std::vector<Note>& notes) {
    for (Note& note : notes) {
      if (!isPlainFile(note) || !unreadNoteIDs_.contains(note.id)) continue;
      if (auto text = note.fileName ? plainNoteFolder_->read(*note.fileName) : std::nullopt) {
        note.body = std::move(*text);
        unreadNoteIDs_.erase(note.id);
      }
    }
  });
  // Notes with text are marked even if unchanged, because the new folder may not have their files
  // yet. Unread ones are marked too, but stay unwritten until they get a text.
  for (const Note& note : notes_)
    if (isPlainFile(note)) dirtyNoteIDs_.insert(note.id);
  writePlainNotes();
  co_return true;
}

void NotesState::saveNoteToLibrary(const Uuid& id, const Uuid& section) {
  const Note* note = findNote(id);
  if (note == nullptr) return;
  emit libraryImportAsked(note->body, note->title(), section);
}

void NotesState::copyNote(const Uuid& id) const {
  const Note* note = findNote(id);
  if (note == nullptr) return;
  putOnClipboard(qmlvalue::text(LinkCleaner::cleanLinks(note->body)));
}

void NotesState::deleteNote(const Uuid& id) {
  const Note* note = findNote(id);
  if (note == nullptr) return;
  // Stopped while the note is still in the list, before anything of it is removed.
  if (recordingNoteID_ == id) stopNoteRecording();
  // Must come before the removal, which ends the life of `note` and its file name.
  if (isPlainFile(*note) && note->fileName && plainNoteFolder_) plainNoteFolder_->trash(*note->fileName);
  modifyNotes({NoteChange::Kind::arrangement},
              [&](std::vector<Note>& notes) { std::erase_if(notes, [&](const Note& n) { return n.id == id; }); });
  unreadNoteIDs_.erase(id);
  if (selectedNoteID_ == id) {
    // The list is not kept in display order, so the first note shown is the smallest by
    // comesBefore, not the front one. An empty list leaves nothing selected.
    const auto first = std::min_element(notes_.begin(), notes_.end(), &Note::comesBefore);
    setSelectedNoteID(first == notes_.end() ? std::optional<Uuid>() : std::optional<Uuid>(first->id));
  }
  saveNotesSoon();
}

void NotesState::saveNotesSoon() {
  savePending_ = true;
  // Changes at 0, 500 and 1000 ms lead to one save at 1800 ms, as each call replaces the timer of
  // the one before.
  saveTask_ = context_.timers->start(noteSaveDelay, [this] {
    // The fired timer's handle stays until the next change replaces it.
    savePending_ = false;
    // Not awaited: it runs up to its first wait here, so with a store the running write is counted
    // before control returns and isSaving shows no gap.
    saveNotesNow();
  });
}

// Copied on the main thread, so a pool write never reads the live list while it is being edited.
std::vector<Note> NotesState::sealedNotes() const {
  std::vector<Note> sealed;
  sealed.reserve(notes_.size());
  for (const Note& note : notes_) sealed.push_back(note.forEncryptedFile());
  return sealed;
}

QCoro::Task<> NotesState::saveNotesNow() {
  QPointer<NotesState> self(this);
  if (store_) {
    if (!noteFileWrites_) noteFileWrites_ = std::make_shared<NoteFileWrites>();
    ++writesRunning_;
    // The list and its serial are taken together, before any wait, so a higher serial means a
    // newer list. The lambda shares ownership of the store and the write order, which therefore
    // outlive this object if need be.
    auto saving = onPool([writes = noteFileWrites_, store = store_, notes = sealedNotes(), serial = ++noteWriteSerial_] {
      writes->write(*store, notes, serial);
    });
    auto saved = co_await saving;
    if (!self) co_return;
    --writesRunning_;
    // A failed sealed write does not hold back the plain files below.
    if (!saved) setMessage(NotesTexts::saveFailed(saved.error().sentence()));
  }
  writePlainNotes();
  emit saved();
}

void NotesState::writePlainNotes() {
  if (!plainNoteFolder_) return;
  std::optional<std::string> failure;
  for (const Note& note : notes_) {
    // Unread notes are skipped even when dirty, since their empty body would replace text in a
    // file that was never read.
    if (!isPlainFile(note) || !note.fileName || !dirtyNoteIDs_.contains(note.id) || unreadNoteIDs_.contains(note.id))
      continue;
    // Caught per note, so one file that cannot be written does not stop the others. The mark goes
    // only after the write returned.
    try {
      plainNoteFolder_->write(note, *note.fileName);
      dirtyNoteIDs_.erase(note.id);
    } catch (const std::exception& error) {
      // Stays marked, so the next save tries again.
      failure = NotesTexts::writeFailed(note.title(), JobError(std::current_exception()).sentenceOr(error.what()));
    }
  }
  if (failure) setMessage(failure);
}

void NotesState::flush() {
  saveTask_.reset();
  // A sealed write under way may still be followed by the files of its save, which would not come now.
  if ((savePending_ || writesRunning_ > 0) && store_) {
    if (!noteFileWrites_) noteFileWrites_ = std::make_shared<NoteFileWrites>();
    try {
      // Waits for a pool write that holds the lock. If serial 7 is still queued, this one takes 8,
      // and 7 is dropped when it gets its turn.
      noteFileWrites_->write(*store_, sealedNotes(), ++noteWriteSerial_);
    } catch (const std::exception&) {
      // At quit there is no one left to tell; the file on disk stays whole.
    }
  }
  savePending_ = false;
  // Runs even with no save pending, because files that failed earlier are still marked.
  writePlainNotes();
}

// ---- Dictation ----

void NotesState::stopNoteRecording() {
  // Cleared before the recogniser stops, so when the session's end is reported, onEnd finds no
  // recording note and starts no new session. The dictating flag is turned off there, not here.
  setRecordingNoteID(std::nullopt);
  if (context_.dictation) context_.dictation->stop();
}

void NotesState::toggleNoteRecording(const Uuid& id) {
  if (recordingNoteID_) {
    stopNoteRecording();
    return;
  }
  const Note* note = findNote(id);
  if (note == nullptr || !context_.dictation) return;
  // Set before listening starts, as listenIntoNote returns at once for a note that is not the
  // recording one.
  setRecordingNoteID(id);
  const QString time = QLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
  updateNote(id, NotesTexts::recordingStarted(note->body, time.toStdString()));
  listenIntoNote(id);
}

QCoro::Task<> NotesState::listenIntoNote(Uuid id) {
  if (recordingNoteID_ != id) co_return;
  const Note* note = findNote(id);
  if (note == nullptr) co_return;
  // Lets onEnd tell its own session from a later one: an end of session 3 arriving after session 4
  // began is ignored.
  const std::uint64_t session = ++dictationSession_;
  // Shared by every onText call of this session, so what it keeps carries over from one heard text
  // to the next.
  auto insert = std::make_shared<NotesTexts::DictationInsert>(note->body);
  setDictating(true);
  QPointer<NotesState> self(this);
  const auto onText = [self, id, insert](const std::string& heard) {
    if (!self) return;
    // Works on the body as it is now, so edits made while listening are not overwritten by the
    // text from the session's start.
    if (const Note* n = self->findNote(id)) self->updateNote(id, insert->update(n->body, heard));
  };
  const auto onEnd = [self, id, session](std::optional<DictationError> error) {
    if (!self || session != self->dictationSession_) return;
    self->setDictating(false);
    if (error) {
      self->setRecordingNoteID(std::nullopt);
      self->setMessage(std::string(error->what()));
      return;
    }
    if (self->recordingNoteID_ != id) return;
    if (const Note* n = self->findNote(id)) self->updateNote(id, NotesTexts::sessionEnded(n->body));
    // The recogniser ended without an error while the recording is still on, so a new session with
    // its own number and insert carries on in the same note.
    self->listenIntoNote(id);
  };
  std::optional<std::string> failure;
  try {
    co_await context_.dictation->start(QLocale().bcp47Name().toStdString(), onText, onEnd);
  } catch (const DictationError& error) {
    // Copied into a string because the exception is gone once the catch block ends.
    failure = error.what();
  } catch (const std::exception& error) {
    failure = DictationError(DictationError::Case::failed, error.what()).what();
  }
  // After a successful start nothing is left to do here; onEnd handles the rest of the session.
  if (!self || !failure) co_return;
  setDictating(false);
  setRecordingNoteID(std::nullopt);
  setMessage(failure);
}

}  // namespace orvik
