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
  connectPalette();
}

App::~App() {
  // The model must not reach a palette that is gone.
  if (guard_) model_.linkPalette({});
}

void App::expose(QQmlEngine& engine) {
  NotesState::expose(engine, *notes_);
  PaletteState::expose(engine, *palette_);
}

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
  QObject::connect(&notes, &NotesState::dictatingChanged, &model, &AppModel::setIsDictating);
  const auto library = [&notes, &model] {
    std::vector<fs::path> folders;
    for (const auto& [id, path] : model.scopedURLs()) folders.push_back(path);
    notes.setLibrary(model.workspaces(), std::move(folders));
  };
  QObject::connect(&model, &AppModel::workspacesChanged, &notes, library);
  QObject::connect(&model, &AppModel::scopedURLsChanged, &notes, library);
  library();
}

void App::connectPalette() {
  AppModel& model = model_;
  NotesState& notes = *notes_;
  PaletteSources sources;
  sources.chats = [&model] {
    std::vector<PaletteSearch::ConversationEntry> chats;
    for (const Conversation* chat : model.searchableConversations()) {
      std::string text;
      for (const ChatMessage& message : chat->messages) {
        if (!text.empty()) text += '\n';
        text += message.content;
      }
      chats.push_back({chat->id, chat->title, chat->isIncognito == true, std::move(text)});
    }
    return chats;
  };
  sources.chatIDs = [&model] {
    std::vector<Uuid> ids;
    for (const Conversation* chat : model.searchableConversations()) ids.push_back(chat->id);
    return ids;
  };
  sources.sections = [&model] { return model.workspaces(); };
  sources.scannedPages = [&model] {
    std::vector<PaletteSearch::SectionPages> sections;
    for (const Workspace& workspace : model.workspaces()) {
      const auto scan = model.libraryScans().find(workspace.id);
      if (scan != model.libraryScans().end()) sections.push_back({workspace.id, workspace.name, scan->second.pages});
    }
    return sections;
  };
  sources.listedPages = [&model]() -> const types::PageSummaryMap& { return model.allWikiPages(); };
  sources.notes = [&notes]() -> const std::vector<Note>& { return notes.notes(); };
  sources.actions = [&model] {
    return PaletteTexts::actions(model.lastApplied().has_value(), !model.hiddenRevealed().empty());
  };
  palette_ = std::make_unique<PaletteState>(std::move(sources));
  PaletteState& palette = *palette_;

  // The rows follow the chats and their locks, the Library's lists, the notes and the conditional actions.
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockRecordsChanged, &AppModel::lockedHeadersChanged,
                       &AppModel::hiddenIDsChanged, &AppModel::hiddenRevealedChanged, &AppModel::allWikiPagesChanged,
                       &AppModel::workspacesChanged, &AppModel::lastAppliedChanged})
    QObject::connect(&model, changed, &palette, &PaletteState::sourcesChanged);
  QObject::connect(&notes, &NotesState::notesChanged, &palette, &PaletteState::sourcesChanged);
  // So the palette finds the notes' new text.
  QObject::connect(&notes, &NotesState::saved, &palette, [&palette] { palette.rebuildIndex(); });
  // Every opening of the palette refreshes the Library, which ends by rebuilding the index.
  QObject::connect(&palette, &PaletteState::shownChanged, &model, [&model, &palette] {
    if (palette.shown()) model.refreshWiki();
    emit model.showPaletteChanged();
  });
  QObject::connect(&palette, &PaletteState::indexChanged, &model, &AppModel::paletteIndexChanged);
  model.linkPalette({[&palette] { return palette.shown(); }, [&palette](bool shown) { palette.setShown(shown); },
                     [&palette] { return palette.rebuildIndex(); }, [&palette] { return palette.indexBuiltAt(); }});

  QObject::connect(&palette, &PaletteState::actionAsked, &model, [this](const std::string& id) { runPaletteAction(id); });
  QObject::connect(&palette, &PaletteState::chatAsked, &model, [&model](const Uuid& id) {
    if (model.findConversation(id) == model.conversations().end()) return;
    model.setSidebarMode(SidebarMode::chats);
    model.setSelectedID(id);
  });
  QObject::connect(&palette, &PaletteState::pageAsked, &model, [&model](const Uuid& section, const PageID& page) {
    model.setSidebarMode(SidebarMode::wiki);
    model.setSelectedPage(PageRef{section, page});
  });
  QObject::connect(&palette, &PaletteState::noteAsked, &notes, [&model, &notes](const Uuid& id) {
    model.setSidebarMode(SidebarMode::notes);
    notes.setSelectedNoteID(id);
  });
  QObject::connect(&palette, &PaletteState::indexHealthAsked, &model, [&model] { model.setShowIndexHealth(true); });
}

void App::runPaletteAction(std::string_view id) {
  AppModel& model = model_;
  if (id == "new") {
    model.setSidebarMode(SidebarMode::chats);
    model.newConversation(false);
  } else if (id == "incognito") {
    model.setSidebarMode(SidebarMode::chats);
    model.newConversation(true);
  } else if (id == "kb") {
    model.setSidebarMode(SidebarMode::wiki);
  } else if (id == "chats") {
    model.setSidebarMode(SidebarMode::chats);
  } else if (id == "fullcalendar") {
    model.toggleFullCalendar();
  } else if (id == "notes") {
    model.setSidebarMode(SidebarMode::notes);
  } else if (id == "newnote") {
    notes_->newNote();
  } else if (id == "save") {
    model.saveToKnowledgeBase();
  } else if (id == "undo") {
    model.undoLastSave();
  } else if (id == "attach") {
    model.setSidebarMode(SidebarMode::chats);
    model.attachFiles();
  } else if (id == "importdoc") {
    model.openImport(std::nullopt);
  } else if (id == "addwiki") {
    model.setPendingAddWiki(true);
  } else if (id == "obsidian") {
    model.setSidebarMode(SidebarMode::wiki);
    model.openShownPageInObsidian();
  } else if (id == "query") {
    model.cycleLibraryUse();
  } else if (id == "private") {
    if (const Conversation* chat = model.selectedChat())
      model.setSensitivity(chat->sensitivity == Sensitivity::sensitive ? Sensitivity::normal : Sensitivity::sensitive);
  } else if (id == "ghost") {
    const Conversation* chat = model.selectedChat();
    model.setIncognito(!(chat != nullptr && chat->isIncognito == true));
  } else if (id == "todo") {
    model.setContextTab(ContextTab::todo);
    model.preferences().setShowContextPanel(true);
    model.raiseTodoFocusToken();
  } else if (id == "createfile") {
    model.openCreateFile(std::string(), std::nullopt);
  } else if (id == "agent") {
    model.openAgent(std::string());
  } else if (id == "focus") {
    model.setFocusMode(!model.focusMode());
  } else if (id == "context") {
    model.preferences().setShowContextPanel(!model.preferences().showContextPanel());
  } else if (id == "help") {
    model.setShowHelp(true);
  } else if (id == "shortcuts") {
    model.setShowShortcuts(true);
  } else if (id == "indexhealth") {
    model.setShowIndexHealth(true);
  } else if (id == "setup") {
    model.setShowOnboarding(true);
  } else if (id == "settings") {
    model.openSettings();
  } else if (id == "reveal") {
    model.setLockSheet(LockSheetKind::reveal());
  } else if (id == "hideagain") {
    model.hideRevealedAgain();
  }
}

}  // namespace orvik
