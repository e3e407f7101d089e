#pragma once

#include <QPointer>
#include <QWindow>
#include <QTimer>

#include <chrono>
#include <memory>

#include "Agent/AgentState.hpp"
#include "AppModel/AppModel.hpp"
#include "Calendar/CalendarState.hpp"
#include "Chat/ChatsState.hpp"
#include "Chat/SendState.hpp"
#include "Library/LibraryState.hpp"
#include "Models/ModelsState.hpp"
#include "Documents/DocumentsState.hpp"
#include "Browser/BrowserState.hpp"
#include "Feeds/FeedsState.hpp"
#include "Friends/FriendsState.hpp"
#include "Mail/MailState.hpp"
#include "Notes/NotesState.hpp"
#include "Palette/PaletteState.hpp"
#include "Privacy/LocksState.hpp"
#include "App/OpenStores.hpp"
#include "App/ViewStates.hpp"
#include "Settings/SettingsState.hpp"
#include "Tour/TourState.hpp"
#include "Voice/VoiceCard.hpp"
#include "Voice/VoiceState.hpp"

class QQmlEngine;

namespace orvik {

// The application's top: makes each feature state from one context drawn from the app model's services,
// and connects what one feature's change does to another (a saved note reindexes the palette, a note goes
// to the Library review, ...), here and nowhere else. Made once on the main thread, after the model and
// before any QML engine loads.
class App {
 public:
  explicit App(AppModel& model);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  AppModel& model() noexcept { return model_; }
  ModelsState& models() noexcept { return *models_; }
  NotesState& notes() noexcept { return *notes_; }
  PaletteState& palette() noexcept { return *palette_; }
  CalendarState& calendar() noexcept { return *calendar_; }
  FeedsState& feeds() noexcept { return *feeds_; }
  BrowserState& browser() noexcept { return *browser_; }
  MailState& mail() noexcept { return *mail_; }
  FriendsState& friends() noexcept { return *friends_; }
  AgentState& agent() noexcept { return *agent_; }
  LibraryState& library() noexcept { return *library_; }
  DocumentsState& documents() noexcept { return *documents_; }
  LocksState& locks() noexcept { return *locks_; }
  ChatsState& chats() noexcept { return *chats_; }
  SendState& sending() noexcept { return *sending_; }
  // Start-up's opening of the sealed stores (OpenStores.cpp).
  StoreOpening& storeOpening() noexcept { return *storeOpening_; }
  VoiceState& voice() noexcept { return *voice_; }
  TourState& tour() noexcept { return *tour_; }
  // The window's views' states (ViewStates.cpp).
  ViewStates& views() noexcept { return *views_; }
  MainState& main() noexcept { return views_->main(); }
  SidebarState& sidebar() noexcept { return views_->sidebar(); }
  SidePanelState& sidePanel() noexcept { return views_->sidePanel(); }
  ChatScreenState& chatScreen() noexcept { return views_->chatScreen(); }
  NoticeBanner& noticeBanner() noexcept { return views_->noticeBanner(); }
  GuardState& guard() noexcept { return *guardState_; }
  SettingsState& settings() noexcept { return *settings_; }
  HelpState& help() noexcept { return views_->help(); }
  ReviewState& review() noexcept { return views_->review(); }

  // Makes the feature states the singletons of `engine`'s QML; before the engine loads anything.
  void expose(QQmlEngine& engine);

  // The context every feature state of `model` is made from.
  static AppContext contextOf(AppModel& model);
  // The context of a feature that dictates: the voice's one dictation session.
  static AppContext dictatingContextOf(AppModel& model, VoiceState& voice);
  // What the chat's models reach, drawn from `model`'s services: its providers, its local server and the
  // keychain storage opens.
  static ModelsState::Reach modelsReachOf(AppModel& model);
  // What the voice reaches, taken from `model`'s services: its synthesiser and the observers of the
  // answers, and the rest of the app through `host`. A second call for the same model finds no synthesiser
  // (the voice then makes its own).
  static VoiceState::Reach voiceReachOf(AppModel& model, VoiceHost& host);
  // What the voice reaches of `app`: the settings, the open chat, the send pipeline and the main window.
  static std::unique_ptr<VoiceHost> voiceHostOf(App& app);
  // The main window, which the voice brings forward; none in tests without one. In the start-up's first
  // minute, its frames coming to a stop are followed by a trim, like the start-up's loads.
  void setMainWindow(QWindow* window);
  // The voice card of the engine last exposed to; none before.
  VoiceCard* voiceCard() const { return voiceCard_; }
  // What the agent reaches of `model`, `library` and `calendar`: the chats, models, Library, to-dos, error
  // line and the agent sheet's flag. A tool that calls it after the model went away fails.
  static std::unique_ptr<AgentHost> agentHostOf(AppModel& model, LibraryState& library, CalendarState& calendar);
  // What making files and importing documents reach of `model` and `library`: the open chat, chat model,
  // Library and desktop. Reads as empty and changes nothing after the model went away.
  static std::unique_ptr<DocumentsHost> documentsHostOf(AppModel& model, LibraryState& library);
  // What the chat locks reach of `model` and `chats`: the store, the open chats and their save queue, the
  // selection, the send and the lock sheet.
  static std::unique_ptr<LocksHost> locksHostOf(AppModel& model, ChatsState& chats);
  // What the open chats reach of `model`, `library` and `agent`: the store, locks, selection, dialogs, send,
  // models, the Library's sources and the agent's chat. Reads as empty and changes nothing after the model
  // went away.
  static std::unique_ptr<ChatsHost> chatsHostOf(AppModel& model, LibraryState& library, AgentState& agent);
  // What the Library's jobs reach of `model` and `sending`: the chats, providers, privacy check, the
  // composer and the document digests.
  static std::unique_ptr<LibraryHost> libraryHostOf(AppModel& model, SendState& sending);
  // What the send pipeline reaches of `model` and `app`: the open chat, the chats and models, the Library,
  // the hide list, the send ledger and the voice conversation.
  static std::unique_ptr<SendHost> sendHostOf(AppModel& model, App& app);

 private:
  class ModelAgentHost;
  class ModelDocumentsHost;
  class ModelFeedsHost;
  class ModelBrowserHost;
  class ModelLocksHost;
  class ModelChatsHost;
  class ModelLibraryHost;
  class ModelSendHost;
  class ModelSettingsHost;
  class ModelMailHost;
  class ModelFriendsHost;
  class FeaturesWindowHost;
  class ModelTourHost;
  class ModelVoiceHost;

  // Links the guard to the model.
  void connectGuard();
  void connectModels();
  // Relays to the settings window what it shows of the model: the VPN state and the shortcut refusals.
  void connectSettings();
  void connectLibrary();
  void connectNotes();
  void connectPalette();
  // Runs the palette's fixed action `id`.
  void runPaletteAction(std::string_view id);
  // Moves the open chat's Library use on to the next mode, saying which.
  void cycleLibraryUse();
  void connectCalendar();
  // Tells the feed reader which page shows and gives it its host, and the views when its article changes.
  void connectFeeds();
  void connectBrowser();
  void connectAgent();
  void connectDocuments();
  void connectLocks();
  // The setup checklist going down lets the tour start.
  void connectTour();
  // Adds every feature's sheets to the model's sheet registry, with the requests they show.
  void addSheets();
  void connectChats();
  void connectSending();
  // The voice conversation hears when the send pipeline settles.
  void connectVoice();
  void trimAfterStartupLoads();
  // Gives the allocator's free pages back once the pool is idle, or looks again shortly; in the first minute.
  void trimStartupMemory();

  AppModel& model_;
  QPointer<AppModel> guard_;  // a test may let the model go first
  std::unique_ptr<GuardState> guardState_;  // outlives the hosts and states that read it
  QPointer<QWindow> mainWindow_;
  QPointer<VoiceCard> voiceCard_;
  std::unique_ptr<VoiceHost> voiceHost_;  // outlives the voice, which holds it
  std::unique_ptr<VoiceState> voice_;  // outlives the send pipeline, which hands it the answers
  std::unique_ptr<ModelsState> models_;
  std::unique_ptr<SendHost> sendHost_;  // outlives the send pipeline, which holds it
  std::unique_ptr<SendState> sending_;
  std::unique_ptr<LibraryHost> libraryHost_;  // outlives the Library, which holds it
  std::unique_ptr<LibraryState> library_;
  std::unique_ptr<NotesState> notes_;
  std::unique_ptr<PaletteState> palette_;
  std::unique_ptr<CalendarState> calendar_;
  std::unique_ptr<FeedsHost> feedsHost_;  // outlives the feed reader, which holds it
  std::unique_ptr<FeedsState> feeds_;
  std::unique_ptr<MailHost> mailHost_;  // outlives the mailbox, which holds it
  std::unique_ptr<MailState> mail_;
  std::unique_ptr<BrowserHost> browserHost_;  // outlives the browser, which holds it
  std::unique_ptr<BrowserState> browser_;
  std::unique_ptr<FriendsHost> friendsHost_;  // outlives the friends, which hold it
  std::unique_ptr<FriendsState> friends_;
  std::unique_ptr<AgentHost> agentHost_;  // outlives the agent, which holds it
  std::unique_ptr<AgentState> agent_;
  std::unique_ptr<DocumentsHost> documentsHost_;  // outlives the documents' state, which holds it
  std::unique_ptr<DocumentsState> documents_;
  std::unique_ptr<ChatsHost> chatsHost_;  // outlives the chats, which hold it
  std::unique_ptr<ChatsState> chats_;
  std::unique_ptr<LocksHost> locksHost_;  // outlives the locks, which hold it
  std::unique_ptr<LocksState> locks_;
  std::unique_ptr<SettingsHost> settingsHost_;  // outlives the settings' state, which holds it
  std::unique_ptr<SettingsState> settings_;
  std::unique_ptr<TourHost> tourHost_;  // outlives the tour, which holds it
  std::unique_ptr<TourState> tour_;
  std::unique_ptr<WindowHost> windowHost_;  // the model's, on the states above
  std::unique_ptr<StoreOpening> storeOpening_;  // hands the states above what start-up opens
  std::unique_ptr<ViewStates> views_;  // goes first: it follows the states above
  bool ownsAgentHandler_ = false;  // the model's openAgentHandler is the one set here
  bool ownsWikiCommandHandler_ = false;  // the model's wikiCommandHandler is the one set here
  QTimer startupTrim_;             // gives the start-up loads' freed memory back
  std::chrono::steady_clock::time_point startupBegan_;
  QTimer framesSettled_;           // runs out once the main window has stopped drawing for a moment
  int framesInRun_ = 0;            // the frames drawn since it last ran out
};

}  // namespace orvik
