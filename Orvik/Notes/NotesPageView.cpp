/*
 * Shows the notes of a NotesState to a QML page and passes the page's actions back to that state.
 * The state's signals lead to refresh, which sorts and filters the notes anew and leaves NoteRows
 * to work out what differs from the rows shown. Texts and search forms are kept per note id in
 * derived_, made when first needed and dropped once the note changes. A timer makes the search
 * forms ahead in small steps, so a first filter finds many of them ready.
 */
#include "NotesPageView.hpp"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

#include "AppModel/QmlValue.hpp"
#include "Settings/HideListEditor.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// A key that does not parse gives no id. select hands that on as no selection, while togglePin,
// remove and saveToLibrary then do nothing.
std::optional<Uuid> idOf(const QString& key) { return Uuid::parse(key.toStdString()); }

}  // namespace

NotesPageView::NotesPageView(QObject* parent) : QObject(parent), rows_(this), sections_(this) {
  // Single shot with no delay: each step runs from the event loop and starts the next one itself,
  // so input is handled between steps.
  ahead_.setSingleShot(true);
  ahead_.setInterval(0);
  connect(&ahead_, &QTimer::timeout, this, &NotesPageView::prepareAhead);
}

void NotesPageView::setModel(NotesState* object) {
  if (!model_.follow(object)) return;
  // Entries are found by note id alone, so those made from the state followed before must go
  // before refresh reads them.
  derived_.clear();
  model_.on(&NotesState::notesChanged, this, &NotesPageView::notesChanged);
  model_.on(&NotesState::selectedNoteIDChanged, this, &NotesPageView::refresh);
  // No row shows the recording, so the list need not be rebuilt for it.
  model_.on(&NotesState::recordingNoteIDChanged, this, &NotesPageView::noteChanged);
  model_.on(&NotesState::messageChanged, this, &NotesPageView::messageChanged);
  model_.on(&NotesState::librarySectionsChanged, this, &NotesPageView::showSections);
  emit modelChanged();
  emit messageChanged();
  showSections();
  refresh();
  aheadFrom_ = 0;
  ahead_.start();
}

// Texts are made only for a new entry; a changed note shows its old title until its entry is
// erased, as notesChanged does. The reference must stay valid while further entries are added,
// because prepareSearch gathers pointers to several.
NotesPageView::Derived& NotesPageView::derived(const Note& note) {
  auto [entry, made] = derived_.try_emplace(note.id);
  if (made) {
    entry->second.texts = std::make_shared<const NoteRows::Texts>(NoteRows::Texts{
        note.id.string(), note.title(), note.preview(), HideListEditor::abbreviatedDateTime(note.updated)});
  }
  return entry->second;
}

// Returns only when each given note has both search forms. Entries are made here on the calling
// thread and only then filled in parallel, so a note must not be listed twice.
void NotesPageView::prepareSearch(const std::vector<const Note*>& notes) {
  struct Pending {
    Derived* kept;
    const Note* note;
  };
  std::vector<Pending> pending;
  for (const Note* note : notes) {
    Derived& kept = derived(*note);
    if (!kept.titleSearch || !kept.bodySearch) pending.push_back({&kept, note});
  }
  if (pending.empty()) return;
  // Each entry is written by one thread only, and the map is not touched meanwhile.
  QtConcurrent::blockingMap(pending, [](Pending& item) {
    if (!item.kept->titleSearch) item.kept->titleSearch = SearchText(item.kept->texts->title);
    if (!item.kept->bodySearch) item.kept->bodySearch = SearchText(item.note->body);
  });
}

// Prepares the next notes and starts the timer again until none is left. With 200 notes the steps
// take 96, 96 and 8, and a fourth finds nothing and stops.
void NotesPageView::prepareAhead() {
  // Small enough that a step takes a few milliseconds on two cores.
  constexpr std::size_t kStep = 96;
  if (!model_) return;
  // aheadFrom_ is a position, so a list that changes between steps may have a note passed over;
  // refresh makes what is lacking before it filters.
  const std::vector<Note>& notes = model_->notes();
  std::vector<const Note*> next;
  next.reserve(kStep);
  while (aheadFrom_ < notes.size() && next.size() < kStep) next.push_back(&notes[aheadFrom_++]);
  if (next.empty()) return;
  prepareSearch(next);
  ahead_.start();
}

// Both search forms must have been made, since they are read unchecked; refresh calls
// prepareSearch first.
bool NotesPageView::matches(const Derived& kept, const PaletteRanking::Query& query) {
  return PaletteRanking::rank(query, *kept.titleSearch, SearchText::empty(), &*kept.bodySearch).has_value();
}

void NotesPageView::notesChanged() {
  const NotesState::NoteChange& change = model_->lastNoteChange();
  using Kind = NotesState::NoteChange::Kind;
  // refresh makes an entry for each note, so more entries than notes, say 5 against 4, means that
  // a note left.
  if (change.kind == Kind::whole) derived_.clear();
  else if (change.kind == Kind::one) derived_.erase(change.id);
  // Notes that left take their kept texts with them.
  else if (derived_.size() > model_->notes().size())
    std::erase_if(derived_, [&](const auto& entry) { return model_->findNote(entry.first) == nullptr; });
  // Comes after the dropping above, or the rows would be built from outdated texts.
  refresh();
  // Only a whole new set leaves many notes without search texts; one changed note is made when searched.
  if (change.kind == Kind::whole) {
    aheadFrom_ = 0;
    ahead_.start();
  }
}

void NotesPageView::refresh() {
  std::vector<NoteRows::Row> next;
  if (model_) {
    const std::vector<Note>& notes = model_->notes();
    std::vector<const Note*> ordered;
    ordered.reserve(notes.size());
    for (const Note& note : notes) ordered.push_back(&note);
    // Only pointers are sorted, and notes that compare equal keep the state's order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Note* a, const Note* b) { return Note::comesBefore(*a, *b); });

    const PaletteRanking::Query query(PaletteRanking::words(filter_.toStdString()));
    const auto selected = model_->selectedNoteID();
    // A filter without words lets each note through and needs no search forms.
    if (!query.words.empty()) prepareSearch(ordered);
    next.reserve(ordered.size());
    for (const Note* note : ordered) {
      const Derived& d = derived(*note);
      if (!query.words.empty() && !matches(d, query)) continue;
      next.push_back({d.texts, note->pinned, note->storage == NoteStorage::plainFile,
                      selected == note->id});
    }
  }
  // Read before the rows are moved away, and set before listChanged so that emptyLine answers for
  // the new list.
  shownEmpty_ = next.empty();
  rows_.show(std::move(next));
  emit listChanged();
  emit noteChanged();
}

void NotesPageView::setFilter(const QString& filter) {
  if (filter == filter_) return;
  filter_ = filter;
  refresh();
}

QString NotesPageView::emptyLine() const {
  if (!shownEmpty_) return {};
  // Notes exist but the filter hid them all, or there are none to show.
  return model_ && !model_->notes().empty() ? QStringLiteral("noMatch") : QStringLiteral("noNotesYet");
}

QString NotesPageView::message() const {
  return model_ && model_->message() ? qmlvalue::text(*model_->message()) : QString();
}

bool NotesPageView::hasSelection() const { return model_ && model_->selectedNote().has_value(); }

QString NotesPageView::selectedKey() const {
  return hasSelection() ? qmlvalue::text(model_->selectedNoteID()->string()) : QString();
}

QString NotesPageView::title() const {
  if (!model_ || !model_->selectedNoteID()) return {};
  // The selected id may name a note that is not found; the text is then empty.
  const Note* note = model_->findNote(*model_->selectedNoteID());
  return note ? qmlvalue::text(note->title()) : QString();
}

QString NotesPageView::body() const {
  if (!model_ || !model_->selectedNoteID()) return {};
  const Note* note = model_->findNote(*model_->selectedNoteID());
  return note ? qmlvalue::text(note->body) : QString();
}

QString NotesPageView::edited() const {
  if (!model_ || !model_->selectedNoteID()) return {};
  const Note* note = model_->findNote(*model_->selectedNoteID());
  return note ? qmlvalue::text(HideListEditor::abbreviatedDateTime(note->updated)) : QString();
}

bool NotesPageView::pinned() const {
  if (!model_ || !model_->selectedNoteID()) return false;
  const Note* note = model_->findNote(*model_->selectedNoteID());
  return note && note->pinned;
}

bool NotesPageView::plainFile() const {
  if (!model_ || !model_->selectedNoteID()) return false;
  const Note* note = model_->findNote(*model_->selectedNoteID());
  return note && note->effectiveStorage() == NoteStorage::plainFile;
}

bool NotesPageView::recording() const {
  // Two empty ids compare equal, so without the middle check no recording and no selection would
  // count as recording.
  return model_ && model_->recordingNoteID() && model_->recordingNoteID() == model_->selectedNoteID();
}

bool NotesPageView::canDictate() const { return model_ && model_->canDictate(); }

void NotesPageView::showSections() { sections_.show(model_ ? model_->librarySections() : std::vector<Workspace>{}); }

void NotesPageView::pageShown() {
  // A selection already made is kept. Otherwise the note that sorts first is chosen, whatever the
  // filter hides.
  if (!model_ || model_->selectedNoteID()) return;
  const std::vector<Note>& notes = model_->notes();
  const auto first = std::min_element(notes.begin(), notes.end(), &Note::comesBefore);
  if (first != notes.end()) model_->setSelectedNoteID(first->id);
}

void NotesPageView::select(const QString& key) {
  if (model_) model_->setSelectedNoteID(idOf(key));
}

void NotesPageView::newNote() {
  if (model_) model_->newNote();
}

void NotesPageView::edit(const QString& text) {
  if (model_ && model_->selectedNoteID()) model_->updateNote(*model_->selectedNoteID(), text.toStdString());
}

void NotesPageView::togglePin(const QString& key) {
  if (const auto id = idOf(key); model_ && id) model_->togglePin(*id);
}

void NotesPageView::remove(const QString& key) {
  if (const auto id = idOf(key); model_ && id) model_->deleteNote(*id);
}

void NotesPageView::setStorage(int storage) {
  // `storage` is a position in allNoteStorages; one outside it is ignored, and the check for
  // negatives must precede the unsigned cast.
  if (!model_ || !model_->selectedNoteID() || storage < 0 || storage >= static_cast<int>(allNoteStorages.size())) return;
  model_->setStorage(*model_->selectedNoteID(), allNoteStorages[static_cast<std::size_t>(storage)]);
}

void NotesPageView::saveToLibrary(const QString& sectionID) {
  if (const auto section = idOf(sectionID); model_ && model_->selectedNoteID() && section)
    model_->saveNoteToLibrary(*model_->selectedNoteID(), *section);
}

void NotesPageView::toggleRecording() {
  if (model_ && model_->selectedNoteID()) model_->toggleNoteRecording(*model_->selectedNoteID());
}

void NotesPageView::findTodos() {
  if (model_) model_->findTodos();
}

void NotesPageView::findDates() {
  if (model_) model_->findDates();
}

void NotesPageView::copy() {
  if (model_ && model_->selectedNoteID()) model_->copyNote(*model_->selectedNoteID());
}

}  // namespace orvik
