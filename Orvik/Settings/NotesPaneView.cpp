/*
 * Reads the texts the notes pane shows from the settings host when asked, so emitting changed() is
 * enough to refresh them. Choices go back to the host through the followed state, and only the
 * refusal line is kept here.
 */
#include "Settings/NotesPaneView.hpp"

#include <QPointer>

#include "AppModel/QmlValue.hpp"
#include "Settings/NotesSettings.hpp"

namespace orvik {

using namespace sundrelane;

NotesPaneView::NotesPaneView(QObject* parent) : PaneView(parent) {}

void NotesPaneView::follow() {
  on(&SettingsState::notesChanged, this, &NotesPaneView::changed);
  // Also runs when the state becomes none, and the count then reads 0.
  emit changed();
}

QString NotesPaneView::noteCount() const { return QString::number(state() ? state()->host().noteCount() : 0); }

QString NotesPaneView::storage() const {
  return state() ? qmlvalue::text(rawValue(state()->host().defaultNoteStorage())) : QString();
}

void NotesPaneView::setStorage(const QString& storage) {
  const auto chosen = noteStorageFromRawValue(storage.toStdString());
  // An unknown raw value ends here, before changed(), so the stored choice stays as it is.
  if (!state() || !chosen) return;
  state()->host().setDefaultNoteStorage(*chosen);
  emit changed();
}

QString NotesPaneView::folderName() const {
  return qmlvalue::text(NotesSettings::folderName(state() ? state()->host().notesFolder() : std::nullopt));
}

QString NotesPaneView::folderButton() const {
  return qmlvalue::text(NotesSettings::folderButton(state() && state()->host().notesFolder()));
}

void NotesPaneView::chooseFolder() {
  if (state()) choose();
}

QCoro::Task<> NotesPaneView::choose() {
  // The pane may be destroyed while the folder is being chosen, so after the wait everything goes
  // through the guarded pointer, and the state is checked again because it may have become none.
  QPointer<NotesPaneView> self(this);
  const bool chosen = co_await state()->host().chooseNotesFolder();
  if (!self || !self->state()) co_return;
  self->folderRefusal_ = chosen ? QString() : qmlvalue::text(self->state()->host().notesFolderRefusal().value_or(""));
  emit self->changed();
}

}  // namespace orvik
