#include "App/ViewStates.hpp"

#include <QPointer>

#include "App/App.hpp"
#include "AppModel/ContentView.hpp"
#include "AppModel/WindowHost.hpp"
#include "ChatScreen/SidePanelTexts.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Shows chat `id` on the chats page.
void showChatOn(AppModel& model, const Uuid& id) { model.chats().openChat(id); }

// Why Save does what it does now, for the Save controls of the side panel and the chat page.
QString saveHintOf(const AppModel& model, const LibraryState& library, const FeedsState& feeds) {
  const Conversation* chat = model.selectedChat();
  return qmlvalue::text(SidePanelTexts::saveHint({.onFeedReader = model.sidebarMode() == SidebarMode::rss,
                                                  .articleOpen = feeds.currentFeedItem().has_value(),
                                                  .hasSection = !library.kbs().empty(),
                                                  .incognito = chat && chat->isIncognito.value_or(false),
                                                  .hasMessages = chat && !chat->messages.empty()}));
}

// The Save controls save the open chat to the Library when its rule allows it, as the Save command does.
void saveIfAllowed(LibraryState& library) {
  if (library.canSaveToKnowledgeBase()) library.saveToKnowledgeBase();
}

}  // namespace

// ---- The main window ----

class ViewStates::ModelMainHost final : public MainHost {
 public:
  explicit ModelMainHost(AppModel& model) : model_(&model) {}

  const std::optional<Attachment>& previewedAttachment() const override {
    static const std::optional<Attachment> none;
    return model_ ? model_->chats().previewedAttachment() : none;
  }
  void closePreview() override {
    if (model_) model_->chats().setPreviewedAttachment(std::nullopt);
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
  ModelSidebarHost(AppModel& model, LibraryState& library) : model_(model), library_(library) {}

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

  const std::vector<Workspace>& workspaces() const override { return library_.workspaces(); }
  bool hasOpenSection() const override { return !library_.kbs().empty(); }
  bool isUnavailable(const Uuid& id) const override { return library_.isUnavailable(id); }
  const std::map<Uuid, std::vector<PageSummary>>& allWikiPages() const override { return library_.allWikiPages(); }
  const std::map<Uuid, std::vector<std::string>>& hiddenFiles() const override { return library_.hiddenFiles(); }
  const std::optional<PageRef>& selectedPage() const override { return library_.selectedPage(); }
  void selectPage(PageRef page) override { library_.setSelectedPage(std::move(page)); }
  const KBJobState& kbJob() const override { return library_.kbJob(); }
  std::string kbProgress() const override { return library_.kbProgress(); }
  bool kbSheetVisible() const override { return library_.kbSheetVisible(); }
  void showKBSheet() override { library_.setKbSheetVisible(true); }
  void cancelKBJob() override { library_.cancelKBJob(); }

  VPNStatus vpnStatus() const override { return model_.vpnStatus(); }

 private:
  AppModel& model_;
  LibraryState& library_;
};

void ViewStates::connectSidebar(App& app) {
  AppModel& model = app.model();
  SidebarState& sidebar = *sidebar_;
  QObject::connect(&model, &AppModel::sidebarModeChanged, &sidebar, &SidebarState::placeChanged);
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockedHeadersChanged, &AppModel::selectedIDChanged})
    QObject::connect(&model, changed, &sidebar, &SidebarState::chatsChanged);
  for (auto changed : {&LocksState::lockRecordsChanged, &LocksState::hiddenIDsChanged, &LocksState::hiddenRevealedChanged})
    QObject::connect(&app.locks(), changed, &sidebar, &SidebarState::chatsChanged);
  LibraryState& library = app.library();
  QObject::connect(&library, &LibraryState::sectionsChanged, &sidebar, &SidebarState::sectionsChanged);
  QObject::connect(&library, &LibraryState::pagesChanged, &sidebar, &SidebarState::pagesChanged);
  QObject::connect(&library, &LibraryState::selectedPageChanged, &sidebar, &SidebarState::selectedPageChanged);
  QObject::connect(&model, &AppModel::libraryRevealTokenChanged, &sidebar, &SidebarState::libraryRevealAsked);
  QObject::connect(&library, &LibraryState::kbJobChanged, &sidebar, &SidebarState::kbJobChanged);
  for (auto changed : {&LibraryState::kbSheetChanged, &LibraryState::kbProgressChanged})
    QObject::connect(&library, changed, &sidebar, &SidebarState::kbJobChanged);
  QObject::connect(&model, &AppModel::vpnStatusChanged, &sidebar, &SidebarState::vpnStatusChanged);
}

// ---- The side panel ----

class ViewStates::ModelSidePanelHost final : public SidePanelHost {
 public:
  ModelSidePanelHost(AppModel& model, LibraryState& library, ModelSource& models, SendPipeline& sending,
                     FeedsState& feeds)
      : model_(model), library_(library), models_(models), sending_(sending), feeds_(feeds) {}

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

  std::size_t sectionCount() const override { return library_.workspaces().size(); }
  bool hasOpenSection() const override { return !library_.kbs().empty(); }
  void openSource(const std::string& source) override { library_.openSource(source); }

  QString saveHint() const override { return saveHintOf(model_, library_, feeds_); }
  bool canSave() const override { return library_.canSaveToKnowledgeBase(); }
  void save() override { saveIfAllowed(library_); }

 private:
  AppModel& model_;
  LibraryState& library_;
  ModelSource& models_;
  SendPipeline& sending_;
  FeedsState& feeds_;
};

void ViewStates::connectSidePanel(App& app) {
  AppModel& model = app.model();
  SidePanelState& panel = *sidePanel_;
  for (auto changed : {&AppModel::contextTabChanged, &AppModel::sidebarModeChanged})
    QObject::connect(&model, changed, &panel, &SidePanelState::changed);
  for (auto changed : {&FeedsState::selectedFeedItemIDChanged, &FeedsState::feedStateChanged})
    QObject::connect(&app.feeds(), changed, &panel, &SidePanelState::changed);
  for (auto changed : {&ChatsState::relatedPagesChanged, &ChatsState::relatedChatsChanged})
    QObject::connect(&app.chats(), changed, &panel, &SidePanelState::changed);
  for (auto changed : {&LibraryState::sectionsChanged, &LibraryState::kbJobChanged})
    QObject::connect(&app.library(), changed, &panel, &SidePanelState::changed);
  QObject::connect(&app.models(), &ModelSource::choiceChanged, &panel, &SidePanelState::changed);
  QObject::connect(&app.sending().reply(), &ReplyStream::stateChanged, &panel, &SidePanelState::changed);
  for (auto changed : {&AppModel::selectedIDChanged, &AppModel::conversationsChanged})
    QObject::connect(&model, changed, &panel, &SidePanelState::chatsChanged);
}

// ---- The chat page ----

class ViewStates::ModelChatScreenHost final : public ChatScreenHost {
 public:
  ModelChatScreenHost(AppModel& model, App& app)
      : model_(model), library_(app.library()), palette_(app.palette()), documents_(app.documents()),
        models_(app.models()), sending_(app.sending()), calendar_(app.calendar()), feeds_(app.feeds()),
        voice_(app.voice()) {}

  Preferences& preferences() const override { return model_.preferences(); }
  Sheets& sheets() const override { return model_.sheets(); }
  Chats& chats() const override { return model_.chats(); }
  ChatLocks& locks() const override { return model_.locks(); }
  ModelSource& models() const override { return models_; }
  SendPipeline& sending() const override { return sending_; }

  std::optional<Uuid> selectedID() const override { return model_.selectedID(); }
  const Conversation* selectedChat() const override { return model_.selectedChat(); }
  bool focusMode() const override { return model_.focusMode(); }
  void showLockSheet(LockSheetKind sheet) override { model_.setLockSheet(sheet); }
  const std::set<std::string>& dismissedTips() const override { return model_.dismissedTips(); }
  void setDismissedTips(std::set<std::string> tips) override { model_.setDismissedTips(std::move(tips)); }
  void showPalette() override { palette_.setShown(true); }

  bool hasOpenSection() const override { return !library_.kbs().empty(); }
  bool canSave() const override { return library_.canSaveToKnowledgeBase(); }
  QString saveHint() const override { return saveHintOf(model_, library_, feeds_); }
  void save() override { saveIfAllowed(library_); }
  std::string sourceLabel(const std::string& source) const override { return library_.sourceLabel(source); }
  void openSource(const std::string& source) override { library_.openSource(source); }
  void openPage(const std::string& name) override { library_.openPage(name); }

  bool todoBusy() const override { return calendar_.todoBusy(); }
  void extractTodos() override { calendar_.extractTodos(); }
  void extractEvents() override { calendar_.extractEvents(); }
  void addTodo() override { ContentView::run(model_, QStringLiteral("addTodo")); }
  void openImport() override { documents_.openImport(std::nullopt); }
  void openCreateFile() override { documents_.openCreateFile({}, std::nullopt); }
  void exportConversation() override { documents_.exportConversation(); }
  void exportAnswer(const std::string& text) override { documents_.exportAnswer(text); }
  void copyConversationAsMarkdown() override { documents_.copyConversationAsMarkdown(); }
  void openAgent() override { model_.openAgent(std::string()); }

  const std::optional<std::string>& speakingText() const override { return voice_.speakingText(); }
  void toggleSpeak(const std::string& text) override { voice_.toggleSpeak(text); }
  bool voiceChatActive() const override { return voice_.voiceChatActive(); }
  void startVoiceChat() override { voice_.startVoiceChat(false, false); }
  void stopVoiceChat() override { voice_.stopVoiceChat(); }
  const std::string& voiceStatus() const override { return voice_.voiceStatus(); }
  bool wakeMuted() const override { return voice_.wakeMuted(); }
  void setWakeMuted(bool muted) override { voice_.setWakeMuted(muted); }
  bool machineAsleep() const override { return voice_.machineAsleep(); }
  bool wakeListening() const override { return voice_.wakeListening(); }
  bool isDictating() const override { return voice_.isDictating(); }
  bool canDictate() const override { return voice_.canDictate(); }
  void toggleDictation(const std::string& draft, std::function<void(const std::string&)> update) override {
    voice_.toggleDictation(draft, std::move(update));
  }

 private:
  AppModel& model_;
  LibraryState& library_;
  PaletteState& palette_;
  DocumentsState& documents_;
  ModelSource& models_;
  SendPipeline& sending_;
  CalendarState& calendar_;
  FeedsState& feeds_;
  VoiceState& voice_;
};

void ViewStates::connectChatScreen(App& app) {
  AppModel& model = app.model();
  ChatScreenState& screen = *chatScreen_;
  const auto relay = [&model, &screen](auto changed, void (ChatScreenState::*signal)()) {
    QObject::connect(&model, changed, &screen, signal);
  };
  relay(&AppModel::selectedIDChanged, &ChatScreenState::selectedIDChanged);
  relay(&AppModel::conversationsChanged, &ChatScreenState::conversationsChanged);
  relay(&AppModel::focusModeChanged, &ChatScreenState::focusModeChanged);
  QObject::connect(&app.locks(), &LocksState::lockRecordsChanged, &screen, &ChatScreenState::lockRecordsChanged);
  relay(&AppModel::dismissedTipsChanged, &ChatScreenState::dismissedTipsChanged);
  LibraryState& library = app.library();
  QObject::connect(&library, &LibraryState::sectionsChanged, &screen, &ChatScreenState::sectionsChanged);
  QObject::connect(&library, &LibraryState::kbJobChanged, &screen, &ChatScreenState::saveRuleChanged);
  relay(&AppModel::sidebarModeChanged, &ChatScreenState::saveRuleChanged);
  for (auto changed : {&FeedsState::selectedFeedItemIDChanged, &FeedsState::feedStateChanged})
    QObject::connect(&app.feeds(), changed, &screen, &ChatScreenState::saveRuleChanged);
  QObject::connect(&app.calendar(), &CalendarState::todoBusyChanged, &screen, &ChatScreenState::todoBusyChanged);
  VoiceState& voice = app.voice();
  QObject::connect(&voice, &VoiceState::speakingTextChanged, &screen, &ChatScreenState::speakingTextChanged);
  for (auto changed : {&VoiceState::voiceChatActiveChanged, &VoiceState::voiceStatusChanged, &VoiceState::wakeMutedChanged,
                       &VoiceState::machineAsleepChanged, &VoiceState::wakeListeningChanged})
    QObject::connect(&voice, changed, &screen, &ChatScreenState::voiceChanged);
  QObject::connect(&voice, &VoiceState::isDictatingChanged, &screen, &ChatScreenState::dictatingChanged);
  QObject::connect(&voice, &VoiceState::dictationRequestTokenChanged, &screen, &ChatScreenState::dictationAsked);
  QObject::connect(&voice, &VoiceState::voiceChatRequestTokenChanged, &screen, &ChatScreenState::voiceChatAsked);
}

// ---- The notice banner ----

class ViewStates::ModelNoticeBannerHost final : public NoticeBannerHost {
 public:
  ModelNoticeBannerHost(AppModel& model, LibraryState& library, CalendarState& calendar)
      : model_(model), library_(library), calendar_(calendar) {}

  Preferences& preferences() const override { return model_.preferences(); }
  bool focusMode() const override { return model_.focusMode(); }
  Notices& notices() const override { return model_.notices(); }
  const KBJobState& kbJob() const override { return library_.kbJob(); }
  bool kbSheetVisible() const override { return library_.kbSheetVisible(); }
  void showKBSheet() override { library_.setKbSheetVisible(true); }
  void cancelKBJob() override { library_.cancelKBJob(); }
  bool canUndoLastSave() const override { return library_.canUndoLastSave(); }
  void undoLastSave() override { library_.undoLastSave(); }
  std::optional<std::string> todoToMove() const override {
    const auto& suggestion = calendar_.calendarMoveSuggestion();
    return suggestion ? std::optional(suggestion->text) : std::nullopt;
  }
  void moveSuggestedTodo() override { calendar_.moveSuggestedTodo(); }
  void dropMoveSuggestion() override { calendar_.setCalendarMoveSuggestion(std::nullopt); }

 private:
  AppModel& model_;
  LibraryState& library_;
  CalendarState& calendar_;
};

void ViewStates::connectNoticeBanner(App& app) {
  AppModel& model = app.model();
  NoticeBanner& banner = *noticeBanner_;
  QObject::connect(&model, &AppModel::focusModeChanged, &banner, &NoticeBanner::focusModeChanged);
  for (auto changed : {&LibraryState::kbJobChanged, &LibraryState::kbSheetChanged, &LibraryState::lastAppliedChanged})
    QObject::connect(&app.library(), changed, &banner, &NoticeBanner::rowsChanged);
  QObject::connect(&app.calendar(), &CalendarState::calendarMoveSuggestionChanged, &banner, &NoticeBanner::rowsChanged);
}

// ---- The help, the setup checklist and the intro ----

class ViewStates::ModelHelpHost final : public HelpHost {
 public:
  ModelHelpHost(AppModel& model, LibraryState& library, ModelSource& models, CalendarState& calendar)
      : model_(model), library_(library), models_(models), calendar_(calendar) {}

  Preferences& preferences() const override { return model_.preferences(); }
  ModelSource& models() const override { return models_; }

  std::size_t sectionCount() const override { return library_.workspaces().size(); }
  bool hasOpenSection() const override { return !library_.kbs().empty(); }

  const std::vector<CalendarEvent>& calendarEvents() const override { return calendar_.calendarEvents(); }
  const std::vector<TodoItem>& todos() const override { return calendar_.todos(); }

  void openSettings(const std::string& pane) override { model_.openSettings(pane); }
  void finishOnboarding(bool addSection) override { model_.finishOnboarding(addSection); }
  void startTour() override {
    if (WindowHost* host = model_.windowHost()) host->startTour();
  }

 private:
  AppModel& model_;
  LibraryState& library_;
  ModelSource& models_;
  CalendarState& calendar_;
};

void ViewStates::connectHelp(App& app) {
  QObject::connect(&app.library(), &LibraryState::sectionsChanged, help_.get(), &HelpState::sectionsChanged);
}

// ---- The privacy review ----

class ViewStates::ModelReviewHost final : public ReviewHost {
 public:
  ModelReviewHost(AppModel& model, SendPipeline& sending) : model_(model), sending_(sending) {}

  SendPipeline& sending() const override { return sending_; }
  void openSettings() override { model_.openSettings(); }

 private:
  AppModel& model_;
  SendPipeline& sending_;
};

void ViewStates::connectReview(App& app) {
  QObject::connect(&app.guard(), &GuardState::hideListChanged, review_.get(), &ReviewState::hideListChanged);
}

// ----

ViewStates::ViewStates(App& app)
    : mainHost_(std::make_unique<ModelMainHost>(app.model())),
      main_(std::make_unique<MainState>(*mainHost_, nullptr)),
      sidebarHost_(std::make_unique<ModelSidebarHost>(app.model(), app.library())),
      sidebar_(std::make_unique<SidebarState>(*sidebarHost_, nullptr)),
      sidePanelHost_(
          std::make_unique<ModelSidePanelHost>(app.model(), app.library(), app.models(), app.sending(), app.feeds())),
      sidePanel_(std::make_unique<SidePanelState>(*sidePanelHost_, nullptr)),
      chatScreenHost_(std::make_unique<ModelChatScreenHost>(app.model(), app)),
      chatScreen_(std::make_unique<ChatScreenState>(*chatScreenHost_, nullptr)),
      noticeBannerHost_(std::make_unique<ModelNoticeBannerHost>(app.model(), app.library(), app.calendar())),
      noticeBanner_(std::make_unique<NoticeBanner>(*noticeBannerHost_, nullptr)),
      helpHost_(std::make_unique<ModelHelpHost>(app.model(), app.library(), app.models(), app.calendar())),
      help_(std::make_unique<HelpState>(*helpHost_, nullptr)),
      reviewHost_(std::make_unique<ModelReviewHost>(app.model(), app.sending())),
      review_(std::make_unique<ReviewState>(*reviewHost_, nullptr)) {
  connectMain(app);
  connectSidebar(app);
  connectSidePanel(app);
  connectChatScreen(app);
  connectNoticeBanner(app);
  connectHelp(app);
  connectReview(app);
}

ViewStates::~ViewStates() = default;

void ViewStates::expose(QQmlEngine& engine) {
  MainState::expose(engine, *main_);
  SidebarState::expose(engine, *sidebar_);
  SidePanelState::expose(engine, *sidePanel_);
  ChatScreenState::expose(engine, *chatScreen_);
  NoticeBanner::expose(engine, *noticeBanner_);
  HelpState::expose(engine, *help_);
  ReviewState::expose(engine, *review_);
}

}  // namespace orvik
