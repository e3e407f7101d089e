#include "App.hpp"

#include <QPointer>
#include <QQmlEngine>

#include "Agent/AgentToolbox.hpp"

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

// The agent's host on the running app's model, which may go before it: then the tools fail, and the rest
// reads as empty and changes nothing.
class App::ModelAgentHost final : public AgentHost {
 public:
  explicit ModelAgentHost(AppModel& model) : model_(&model) {}

  bool sheetShown() const override { return model_ && model_->showAgent(); }
  void showSheet(bool shown) override {
    if (model_) model_->setShowAgent(shown);
  }
  std::string modelName() const override { return model_ ? model_->currentModel() : std::string(); }
  std::optional<Conversation> selectedChat() const override {
    return model_ ? model_->selectedConversation() : std::nullopt;
  }
  QCoro::Task<ModelChoice> chatModel() override {
    AppModel& model = live();
    AppModel::ModelProvider made = co_await model.modelProvider(model.providerKind());
    co_return ModelChoice{std::move(made.provider), std::move(made.model)};
  }
  bool hideListFailed() const override { return model_ && model_->hideListFailed(); }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override { return live().libraryPrivacy(); }
  void reportError(const std::string& sentence) override {
    if (model_) model_->setErrorMessage(sentence);
  }

  bool libraryBusy() const override { return model_ && !model_->kbJob().isIdle(); }
  void openLibraryReview(KBReview review) override {
    if (model_) model_->setKbJob(KBJobState::review(std::move(review)));
  }
  bool addAnswerToChat(const Uuid& chatID, const std::string& text) override {
    if (!model_) return false;
    AppModel& model = *model_;
    const auto found = model.findConversation(chatID);
    if (found == model.conversations().end()) return false;
    const auto index = static_cast<std::size_t>(found - model.conversations().cbegin());
    model.modifyConversations([&](std::vector<Conversation>& list) {
      list[index].messages.push_back(ChatMessage{Role::assistant, text, {}, {}});
    });
    model.persist(model.conversations()[index]);
    return true;
  }
  bool openUrl(const std::string& url) override { return model_ && model_->openUrl(url); }

  std::vector<RetrievalSource> librarySources() override { return live().librarySources(); }
  std::vector<Workspace> sections() const override { return live().workspaces(); }
  std::shared_ptr<KnowledgeBase> openStore(const Uuid& id) const override {
    const auto& kbs = live().kbs();
    const auto found = kbs.find(id);
    return found == kbs.end() ? nullptr : found->second;
  }
  std::optional<Conversation> chat(const Uuid& id) const override {
    const AppModel& model = live();
    const auto found = model.findConversation(id);
    if (found == model.conversations().end()) return std::nullopt;
    return *found;
  }
  std::vector<TodoItem> todos() const override { return live().todos(); }
  void setTodos(std::vector<TodoItem> todos) override { live().setTodos(std::move(todos)); }
  bool canSaveTodos() const override { return live().todoStore() != nullptr; }
  std::optional<QFuture<std::optional<JobError>>> saveTodos() override { return live().persistTodos(); }
  QCoro::Task<EmailDraft> draftEmail(Uuid chatID, std::string instruction) override {
    return live().draftEmail(chatID, std::move(instruction));
  }
  QCoro::Task<ModelChoice> libraryModel() override {
    AppModel::ModelProvider made = co_await live().libraryProvider();
    co_return ModelChoice{std::move(made.provider), std::move(made.model)};
  }
  std::shared_ptr<HybridPageSelector> selector(const Uuid& section) override { return live().selector(section); }
  HideList hideList() const override { return live().hideList(); }

 private:
  // The model; throws the tools' failure when it is gone.
  AppModel& live() const {
    if (!model_) throw AgentToolbox::closedError();
    return *model_;
  }

  QPointer<AppModel> model_;
};

std::unique_ptr<AgentHost> App::agentHostOf(AppModel& model) { return std::make_unique<ModelAgentHost>(model); }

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

App::App(AppModel& model)
    : model_(model),
      guard_(&model),
      notes_(std::make_unique<NotesState>(contextOf(model))),
      agentHost_(agentHostOf(model)),
      agent_(std::make_unique<AgentState>(*agentHost_)) {
  connectNotes();
  connectAgent();
}

App::~App() {
  // The palette must not read notes that are gone, and a message must not open an agent that is gone.
  if (guard_) model_.linkNotes({});
  if (guard_ && ownsAgentHandler_) model_.openAgentHandler = {};
}

void App::expose(QQmlEngine& engine) {
  NotesState::expose(engine, *notes_);
  AgentState::expose(engine, *agent_);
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

void App::connectAgent() {
  AgentState& agent = *agent_;
  AppModel& model = model_;
  QObject::connect(&model, &AppModel::showAgentChanged, &agent, &AgentState::shownChanged);
  for (auto change : {&AppModel::providerKindChanged, &AppModel::modelNamesChanged, &AppModel::chatModelsChanged})
    QObject::connect(&model, change, &agent, &AgentState::modelNameChanged);
  // "/agent ...", the palette and the chat's menu open the agent; a handler given by the services stays.
  if (model.openAgentHandler) return;
  model.openAgentHandler = [&agent](const std::string& goal) { agent.openAgent(goal); };
  ownsAgentHandler_ = true;
}

}  // namespace orvik
