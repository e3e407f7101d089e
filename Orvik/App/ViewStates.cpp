#include "App/ViewStates.hpp"

#include <QPointer>

#include "App/App.hpp"
#include "AppModel/ContentView.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Shows chat `id` on the chats page.
void showChatOn(AppModel& model, const Uuid& id) {
  model.setSidebarMode(SidebarMode::chats);
  model.setSelectedID(id);
}

}  // namespace

// ---- The main window ----

class ViewStates::ModelMainHost final : public MainHost {
 public:
  explicit ModelMainHost(AppModel& model) : model_(&model) {}

  const std::optional<Attachment>& previewedAttachment() const override {
    static const std::optional<Attachment> none;
    return model_ ? model_->previewedAttachment() : none;
  }
  void closePreview() override {
    if (model_) model_->setPreviewedAttachment(std::nullopt);
  }
  void importAttachment(const Attachment& attachment) override {
    if (model_) emit model_->orvikImportAttachment(attachment);
  }

 private:
  QPointer<AppModel> model_;
};

void ViewStates::connectMain(App& app) {
  QObject::connect(&app.chats(), &ChatsState::previewedAttachmentChanged, main_.get(),
                   &MainState::previewedAttachmentChanged);
}

// ---- The sidebar ----

class ViewStates::ModelSidebarHost final : public SidebarHost {
 public:
  explicit ModelSidebarHost(AppModel& model) : model_(model) {}

  Preferences& preferences() const override { return model_.preferences(); }

  std::vector<SidebarTab> visibleTabs() const override { return model_.visibleTabs(); }
  SidebarMode sidebarMode() const override { return model_.sidebarMode(); }
  void open(SidebarTab tab) override { model_.open(tab); }
  void moveTab(const std::string& moving, SidebarTab target) override { model_.moveTab(moving, target); }
  void addSection() override { model_.openAddSection(); }
  void openSettings() override { model_.openSettings(); }

  Chats& chats() const override { return model_.chats(); }
  ChatLocks& locks() const override { return model_.locks(); }
  std::optional<Uuid> selectedID() const override { return model_.selectedID(); }
  void showChat(const Uuid& id) override { showChatOn(model_, id); }

  const std::vector<Workspace>& workspaces() const override { return model_.workspaces(); }
  bool hasOpenSection() const override { return !model_.kbs().empty(); }
  bool isUnavailable(const Uuid& id) const override { return model_.isUnavailable(id); }
  const std::map<Uuid, std::vector<PageSummary>>& allWikiPages() const override { return model_.allWikiPages(); }
  const std::map<Uuid, std::vector<std::string>>& hiddenFiles() const override { return model_.hiddenFiles(); }
  const std::optional<PageRef>& selectedPage() const override { return model_.selectedPage(); }
  void selectPage(PageRef page) override { model_.setSelectedPage(std::move(page)); }
  const KBJobState& kbJob() const override { return model_.kbJob(); }
  void cancelKBJob() override { model_.cancelKBJob(); }

  VPNStatus vpnStatus() const override { return model_.vpnStatus(); }

 private:
  AppModel& model_;
};

void ViewStates::connectSidebar(App& app) {
  AppModel& model = app.model();
  SidebarState& sidebar = *sidebar_;
  QObject::connect(&model, &AppModel::sidebarModeChanged, &sidebar, &SidebarState::placeChanged);
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockedHeadersChanged, &AppModel::lockRecordsChanged,
                       &AppModel::hiddenIDsChanged, &AppModel::hiddenRevealedChanged, &AppModel::selectedIDChanged})
    QObject::connect(&model, changed, &sidebar, &SidebarState::chatsChanged);
  QObject::connect(&model, &AppModel::librarySectionsChanged, &sidebar, &SidebarState::sectionsChanged);
  QObject::connect(&model, &AppModel::libraryPagesChanged, &sidebar, &SidebarState::pagesChanged);
  QObject::connect(&model, &AppModel::selectedPageChanged, &sidebar, &SidebarState::selectedPageChanged);
  QObject::connect(&model, &AppModel::libraryRevealTokenChanged, &sidebar, &SidebarState::libraryRevealAsked);
  QObject::connect(&model, &AppModel::kbJobChanged, &sidebar, &SidebarState::kbJobChanged);
  QObject::connect(&model, &AppModel::vpnStatusChanged, &sidebar, &SidebarState::vpnStatusChanged);
}

// ---- The side panel ----

class ViewStates::ModelSidePanelHost final : public SidePanelHost {
 public:
  ModelSidePanelHost(AppModel& model, ModelSource& models, SendPipeline& sending)
      : model_(model), models_(models), sending_(sending) {}

  Preferences& preferences() const override { return model_.preferences(); }
  Chats& chats() const override { return model_.chats(); }
  ModelSource& models() const override { return models_; }
  SendPipeline& sending() const override { return sending_; }

  ContextTab contextTab() const override { return model_.contextTab(); }
  void setContextTab(ContextTab tab) override { model_.setContextTab(tab); }
  void moveContextTab(const std::string& moving, ContextTab target) override { model_.moveContextTab(moving, target); }

  std::optional<Uuid> selectedID() const override { return model_.selectedID(); }
  const Conversation* selectedChat() const override { return model_.selectedChat(); }
  void showChat(const Uuid& id) override { showChatOn(model_, id); }

  std::size_t sectionCount() const override { return model_.workspaces().size(); }
  bool hasOpenSection() const override { return !model_.kbs().empty(); }
  void openSource(const std::string& source) override { model_.openSource(source); }

  QString saveHint() const override { return ContentView::saveHint(model_); }
  bool canSave() const override { return model_.canSaveToKnowledgeBase(); }
  void save() override { ContentView::run(model_, QStringLiteral("save")); }

 private:
  AppModel& model_;
  ModelSource& models_;
  SendPipeline& sending_;
};

void ViewStates::connectSidePanel(App& app) {
  AppModel& model = app.model();
  SidePanelState& panel = *sidePanel_;
  for (auto changed : {&AppModel::contextTabChanged, &AppModel::librarySectionsChanged, &AppModel::relatedPagesChanged,
                       &AppModel::relatedChatsChanged, &AppModel::sidebarModeChanged, &AppModel::selectedFeedItemIDChanged,
                       &AppModel::feedStateChanged, &AppModel::kbJobChanged})
    QObject::connect(&model, changed, &panel, &SidePanelState::changed);
  QObject::connect(&app.models(), &ModelSource::choiceChanged, &panel, &SidePanelState::changed);
  QObject::connect(&app.sending().reply(), &ReplyStream::stateChanged, &panel, &SidePanelState::changed);
  for (auto changed : {&AppModel::selectedIDChanged, &AppModel::conversationsChanged})
    QObject::connect(&model, changed, &panel, &SidePanelState::chatsChanged);
}

// ----

ViewStates::ViewStates(App& app)
    : mainHost_(std::make_unique<ModelMainHost>(app.model())),
      main_(std::make_unique<MainState>(*mainHost_, nullptr)),
      sidebarHost_(std::make_unique<ModelSidebarHost>(app.model())),
      sidebar_(std::make_unique<SidebarState>(*sidebarHost_, nullptr)),
      sidePanelHost_(std::make_unique<ModelSidePanelHost>(app.model(), app.models(), app.sending())),
      sidePanel_(std::make_unique<SidePanelState>(*sidePanelHost_, nullptr)) {
  connectMain(app);
  connectSidebar(app);
  connectSidePanel(app);
}

ViewStates::~ViewStates() = default;

void ViewStates::expose(QQmlEngine& engine) {
  MainState::expose(engine, *main_);
  SidebarState::expose(engine, *sidebar_);
  SidePanelState::expose(engine, *sidePanel_);
}

}  // namespace orvik
