#include "App.hpp"

#include <QPointer>
#include <QQmlEngine>

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// The model's folder chooser, while the model and a chooser are there. The request is held by the frame,
// as the model's own ask reads it after it waited.
QCoro::Task<std::optional<fs::path>> askModelForFolder(QPointer<AppModel> model, FolderPanelRequest request) {
  if (!model || !model->canAskForFolder()) co_return std::nullopt;
  co_return co_await model->askForFolder(request);
}

}  // namespace

AppContext App::contextOf(AppModel& model) {
  AppContext context;
  context.settings = model.defaults;
  context.timers = model.timers();
  QPointer<AppModel> self(&model);
  context.settingsFailed = [self](const std::exception& error) {
    if (self) self->reportSettingsFailure(error);
  };
  context.askForFolder = [self](FolderPanelRequest request) { return askModelForFolder(self, std::move(request)); };
  context.documentsFolder = [self] { return self ? self->documentsFolder() : fs::path(); };
  context.dictation = model.dictation();
  return context;
}

App::App(AppModel& model) : model_(model), guard_(&model), notes_(std::make_unique<NotesState>(contextOf(model))) {
  connectNotes();
}

App::~App() {
  // The palette must not read notes that are gone.
  if (guard_) model_.linkNotes({});
}

void App::expose(QQmlEngine& engine) { NotesState::expose(engine, *notes_); }

void App::connectNotes() {
  NotesState& notes = *notes_;
  AppModel& model = model_;
  QObject::connect(&model, &AppModel::noteStoreOpened, &notes,
                   [&notes](std::shared_ptr<NoteStore> store) { notes.open(std::move(store)); });
  QObject::connect(&notes, &NotesState::pageWanted, &model, [&model] { model.setSidebarMode(SidebarMode::notes); });
  QObject::connect(&notes, &NotesState::libraryImportAsked, &model,
                   [&model](const std::string& text, const std::string& title, const Uuid& section) {
                     model.reviewImport(text, title, title, section, std::string("notes"));
                   });
  QObject::connect(&notes, &NotesState::todosAsked, &model,
                   [&model](const std::string& text, const std::string& title) { model.extractTodos(text, title); });
  QObject::connect(&notes, &NotesState::datesAsked, &model,
                   [&model](const std::string& text, const std::string& title) { model.extractEvents(text, title); });
  // So the palette finds the notes' new text.
  QObject::connect(&notes, &NotesState::saved, &model, [&model] { model.rebuildPaletteIndex(); });
  QObject::connect(&notes, &NotesState::notesChanged, &model, &AppModel::notesChanged);
  QObject::connect(&notes, &NotesState::dictatingChanged, &model, &AppModel::setIsDictating);
  const auto library = [&notes, &model] {
    std::vector<fs::path> folders;
    for (const auto& [id, path] : model.scopedURLs()) folders.push_back(path);
    notes.setLibrary(model.workspaces(), std::move(folders));
  };
  QObject::connect(&model, &AppModel::workspacesChanged, &notes, library);
  QObject::connect(&model, &AppModel::scopedURLsChanged, &notes, library);
  library();
  model.linkNotes({[&notes]() -> const std::vector<Note>& { return notes.notes(); },
                   [&notes](const Uuid& id) { notes.setSelectedNoteID(id); }, [&notes] { notes.newNote(); }});
}

}  // namespace orvik
