#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QThreadPool>
#include <QCoroTask>
#include <QString>

#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Base/ChatLocks.hpp"
#include "Base/Chats.hpp"
#include "Base/DictationSession.hpp"
#include "Base/GeneratedProperty.hpp"
#include "Base/GuardState.hpp"
#include "Base/Publish.hpp"
#include "Base/ModelSource.hpp"
#include "Base/Notices.hpp"
#include "Base/Preferences.hpp"
#include "AppModel/QmlValue.hpp"
#include "AppModel/WindowHost.hpp"
#include "Base/SendPipeline.hpp"
#include "Base/Services.hpp"
#include "Base/Sheets.hpp"
#include "Base/Synthesiser.hpp"
#include "Base/Timers.hpp"
#include "Models/SystemProfile.hpp"
#include "Navigation/LockSheetKind.hpp"
#include "Navigation/Places.hpp"
#include "Navigation/ShortcutKey.hpp"
#include "Platform/Dates.hpp"
#include "Platform/HostResolver.hpp"
#include "Platform/SettingsStore.hpp"
#include "Platform/Uuid.hpp"
#include "Platform/VPNStatus.hpp"
#include "Records/KeychainStore.hpp"
#include "Records/Conversation.hpp"
#include "Records/LockRecord.hpp"
#include "Records/LockedChatHeader.hpp"
#include "Records/TranscriptStore.hpp"
#include "Retrieval/WikiCommand.hpp"

namespace orvik {

// Names for the property types of the table below (a macro argument cannot hold a comma).
namespace types {
using namespace sundrelane;
using Uuid = sundrelane::Uuid;
using Date = sundrelane::Date;
using OptionalString = std::optional<std::string>;
using OptionalUuid = std::optional<Uuid>;
using StringSet = std::set<std::string>;
using UuidSet = std::set<Uuid>;
using ConversationList = std::vector<Conversation>;
using StoreHandle = std::shared_ptr<TranscriptStore>;
using LockedHeaderMap = std::map<Uuid, LockedChatHeader>;
using LockRecordMap = std::map<Uuid, LockRecord>;
using OptionalLockSheet = std::optional<LockSheetKind>;
}  // namespace types

// The QML form of each property type (GeneratedProperty.hpp): a store reads as whether it is open, an
// optional text or identifier as its text ("" for none). Records and the lock sheet have none.
#define ORVIK_QML_FORM_VPNStatus ORVIK_QML_TEXT
#define ORVIK_QML_FORM_SidebarMode ORVIK_QML_TEXT
#define ORVIK_QML_FORM_OptionalString ORVIK_QML_TEXT
#define ORVIK_QML_FORM_OptionalUuid ORVIK_QML_TEXT
#define ORVIK_QML_FORM_StringSet ORVIK_QML_TEXTS
#define ORVIK_QML_FORM_StoreHandle ORVIK_QML_BOOL
#define ORVIK_QML_FORM_OptionalLockSheet ORVIK_QML_UNPUBLISHED

// ---- The property table ----------------------------------------------------------------------------
// Each entry becomes a property with its NOTIFY signal, a getter, and a setter that stores the value
// and publishes a change under the entry's Publish rule; QML sees it in its type's form (above).
//
// ORVIK_OBSERVED(X): X(Type, name, Name, initial value, Publish rule)
// ORVIK_REACTING(X): the same; the setter then runs the hand-written `void nameAssigned(const Type& old)`.
// ORVIK_TOKENS(X):   X(name, Name): integer request tokens; `raiseName()` adds 1 and always publishes.

#define ORVIK_OBSERVED(X)                                                                        \
  X(bool, focusMode, FocusMode, false, Publish::ifChanged)                                      \
  X(bool, introPending, IntroPending, true, Publish::ifChanged)                                 \
  X(VPNStatus, vpnStatus, VpnStatus, sundrelane::VPNStatus::unknown,                            \
    Publish::ifChanged)                                                                         \
  X(ContextTab, contextTab, ContextTab, sundrelane::ContextTab::context,                         \
    Publish::ifChanged)                                                                         \
  X(StringSet, dismissedTips, DismissedTips, {}, Publish::ifChanged)                            \
  X(StoreHandle, store, Store, {}, Publish::always)                                             \
  X(OptionalLockSheet, lockSheet, LockSheet, {}, Publish::ifChanged)                            \
  X(OptionalString, globalShortcutRefusal, GlobalShortcutRefusal, {}, Publish::ifChanged)       \
  X(OptionalString, voiceShortcutRefusal, VoiceShortcutRefusal, {}, Publish::ifChanged)       \
  X(OptionalUuid, pageOpenedFromChat, PageOpenedFromChat, {}, Publish::ifChanged)

#define ORVIK_REACTING(X)                                                                       \
  X(SidebarMode, sidebarMode, SidebarMode, sundrelane::SidebarMode::chats,                      \
    Publish::ifChanged)                                                                         \
  X(OptionalUuid, selectedID, SelectedID, {}, Publish::ifChanged)

#define ORVIK_TOKENS(X)                               \
  X(composerFocusToken, ComposerFocusToken)           \
  X(browserFocusToken, BrowserFocusToken)             \
  X(libraryRevealToken, LibraryRevealToken)

#define ORVIK_DECLARE_OBSERVED(Type, name, Name, initial, rule) ORVIK_PROPERTY_CORE(Type, name, Name, initial)

#define ORVIK_DECLARE_REACTING(Type, name, Name, initial, rule) \
  ORVIK_PROPERTY_CORE(Type, name, Name, initial)                \
                                                                \
 private:                                                       \
  void name##Assigned(const Type& old);                         \
                                                                \
 public:

#define ORVIK_DECLARE_TOKEN(name, Name)                                   \
 private:                                                                 \
  Q_PROPERTY(int name READ name NOTIFY name##Changed)                     \
  int name##_ = 0;                                                        \
                                                                          \
 public:                                                                  \
  int name() const noexcept { return name##_; }                           \
  void raise##Name() {                                                    \
    ++name##_;                                                            \
    emit name##Changed();                                                 \
  }                                                                       \
  Q_SIGNAL void name##Changed();

// The one observable application model: every screen reads its properties and changes state only by
// assigning them or calling its operations. Made once on the main thread; main thread only.
//
// Notification rules: assigning a property an equal value stores it without a change signal (types
// without equality signal every time); settings are still written and reactions still run. Request tokens
// signal on every raise. Plain fields (the handles below) signal nothing.
class AppModel final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The App binds the model's handlers and hands the agent what it reads and changes here.
  friend class App;

 public:
  // The model the App exposed to `engine` (App::expose), owned by C++.
  static AppModel* create(QQmlEngine* engine, QJSEngine*);
  // `defaults` is the settings store, read once here (restoreSettings); `services` what the model reaches
  // outside itself (the running application's when default-constructed).
  AppModel(std::shared_ptr<sundrelane::SettingsStore> defaults, Services services = {}, QObject* parent = nullptr);
  ~AppModel() override;

  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

 private:
  using Conversation = sundrelane::Conversation;
  // Bring the type names into the class so the table reads them unqualified.
  using VPNStatus = sundrelane::VPNStatus;
  using SidebarMode = sundrelane::SidebarMode;
  using OptionalUuid = types::OptionalUuid;
  using OptionalString = types::OptionalString;
  using StringSet = types::StringSet;
  using ConversationList = types::ConversationList;
  using StoreHandle = types::StoreHandle;
  using OptionalLockSheet = types::OptionalLockSheet;
  using ContextTab = sundrelane::ContextTab;

  ORVIK_OBSERVED(ORVIK_DECLARE_OBSERVED)
  ORVIK_REACTING(ORVIK_DECLARE_REACTING)
  ORVIK_TOKENS(ORVIK_DECLARE_TOKEN)

 public:
  // ---- The open chats, which live in their own state: what the features still here read and ask of them,
  // through the link the App makes (linkChats). Without a link the model holds no chat. ----
  void linkChats(Chats* chats) { chats_ = chats; }
  Chats& chats() const;
  // The chats' changes that the features still here follow (the App relays them).
  Q_SIGNAL void conversationsChanged();
  Q_SIGNAL void pendingChatDeletionChanged();

  // The user's settings (Preferences), kept in `defaults`.
  Q_PROPERTY(orvik::Preferences* preferences READ preferencesForQml CONSTANT)
  Preferences& preferences() noexcept { return preferences_; }
  const Preferences& preferences() const noexcept { return preferences_; }

  // Which sheets are up over the main window; every feature adds its own.
  Sheets& sheets() noexcept { return sheets_; }
  const Sheets& sheets() const noexcept { return sheets_; }

  // Reads the settings from `defaults` once (Preferences::restore) and runs the start-up steps that follow
  // them. The store is written once, at the end; a failed write reports an error notice.
  void restoreSettings();

  // Holds back the settings file's writes while a drag changes a setting at every step (a column being
  // resized); the values change at once, and release writes the file once, reporting a failure as any
  // failed settings write does. A second hold while one is held, or a release without one, does nothing.
  void holdSettingsWrites();
  void releaseSettingsWrites();
  // Says that the settings file could not be written (an error notice), as every failed settings write does.
  void reportSettingsFailure(const std::exception& error);
  // The clock of delayed work and the speech recogniser the model was made with; feature states share them.
  const std::shared_ptr<Timers>& timers() const noexcept { return timers_; }
  const std::shared_ptr<DictationSession>& dictation() const noexcept { return dictation_; }

  // The sidebar places shown: the members of tabOrder, in order, that are not in hiddenTabs.
  std::vector<sundrelane::SidebarTab> visibleTabs() const;



  // ---- Start-up ----

  // Registers `shortcut` as the system-wide hot key `id`, replacing what `id` held; with none it only
  // unregisters. Gives nothing when the shortcut is registered (or none was given), or the sentence to show
  // when the system refuses it because another program holds the combination. Main thread.
  using HotkeyRegistrar =
      std::function<std::optional<std::string>(std::uint32_t id, const std::optional<sundrelane::ShortcutKey>&)>;
  static constexpr std::uint32_t globalHotkeyID = 1;  // globalShortcut
  static constexpr std::uint32_t voiceHotkeyID = 2;   // voiceShortcut

  // Closes the setup checklist for good: stores "onboardingDone" (so it stops opening at launch) and takes
  // its sheet down; with `addSection`, also opens the add-section sheet. A store that cannot be written is reported like any settings failure.
  void finishOnboarding(bool addSection);
  // Opens the add-section sheet, for the places outside the Library that offer it.
  void openAddSection();

  // The global shortcut seeded at the first launch: Meta+Alt+Y (key code 16, modifiers 0x1800).
  static sundrelane::ShortcutKey defaultGlobalShortcut();

  // Takes the hot-key registry and registers globalShortcut and voiceShortcut under their ids; from then
  // on every assignment of either registers it again. A shortcut the registry refuses is never shown as
  // set: its property becomes none (its stored key stays, so the next launch tries it again) and the
  // refusal's sentence goes to globalShortcutRefusal or voiceShortcutRefusal, which a registration that
  // succeeds clears.
  void installHotkeys(HotkeyRegistrar registrar);

  // Plain fields: no change is published for them.
  sundrelane::SystemProfile systemProfile;
  // The keychain of the API keys and the storage master key; set when start-up opens the stores.
  std::optional<sundrelane::KeychainStore> keychain;
  std::shared_ptr<sundrelane::SettingsStore> defaults;

 private:
  Preferences* preferencesForQml() noexcept { return &preferences_; }
  // Made right after `defaults`, which it shares.
  Preferences preferences_;
  Sheets sheets_{nullptr};

 public:

  // The main window's open panel, rename dialog and folder chooser, in place of those the model was made with.
  void installDialogs(FilePanel panel, RenamePrompt prompt, FolderPanel folders = {}) {
    filePanel = std::move(panel);
    renamePrompt = std::move(prompt);
    folderPanel = std::move(folders);
  }
  // The action that opens the settings window, installed with that window; it is given the pane asked for
  // (a pane key such as "assistant", or "" for the pane last shown).
  void installSettingsOpener(std::function<void(const std::string& pane)> opener) {
    openSettingsHandler = std::move(opener);
  }
  void installSettingsOpener(std::function<void()> opener) {
    openSettingsHandler = [opener = std::move(opener)](const std::string&) { opener(); };
  }

 private:
  template <Publish rule, class T>
  void assign(T& field, T value, void (AppModel::*changed)()) {
    publish<rule>(*this, field, std::move(value), changed);
  }

  template <class Form, class T>
  void writeSetting(const char* key, const T& value) {
    try {
      Form::write(*defaults, key, value);
    } catch (const std::exception& error) {
      reportSettingsFailure(error);
    }
  }

  // The writes held back by holdSettingsWrites, while they are.
  std::optional<sundrelane::SettingsStore::Batch> settingsHold_;
  // The extra step that goes with writing `setting`, for the settings that have one.
  void settingStored(Preferences::Setting setting);
  // The start-up steps that follow reading `setting`.
  void settingRestored(Preferences::Setting setting);
  void chooseLaunchPlace();
  void seedShortcuts();
  void registerHotkey(std::uint32_t id);
  void applyNetworkGate();

  // The lock state's link (linkLocks), and the cost of new locks the App makes them with.
  ChatLocks* locks_ = nullptr;
  // The open chats' link (linkChats).
  Chats* chats_ = nullptr;
  LockCost lockCost_;

  // The VPN poll (Network.cpp).
  QCoro::Task<> pollVPN();
  std::function<sundrelane::VPNStatus()> vpnStatusSource_;
  bool networkWatchStarted_ = false;
  std::unique_ptr<TimerHandle> networkWatch_;

  std::shared_ptr<Timers> timers_;
  std::shared_ptr<DictationSession> dictation_;
  // ---- Notices: the one place every error and notice is reported, made with the model's timers ----
 public:
  Q_PROPERTY(orvik::Notices* notices READ noticesForQml CONSTANT)
  Notices& notices() noexcept { return notices_; }
  const Notices& notices() const noexcept { return notices_; }

 private:
  Notices* noticesForQml() noexcept { return &notices_; }
  Notices notices_{timers_, this};

  // ---- Chat pipeline: providers, models and the open chat (Providers.cpp, ModelChoice.cpp,
  // Conversations.cpp) ----
 public:
  using ProviderFactory = orvik::ProviderFactory;

 private:
  // The services the model was made with (Services), each kept under its own name.
  ProviderFactory providerFactory;
  std::string localServerURL;
  std::shared_ptr<const sundrelane::HostResolver> hostResolver;
  bool onDeviceEmbeddings;

 public:
  // Whether pages may be matched by an embedder on this computer (Services::onDeviceEmbeddings).
  bool hasOnDeviceEmbeddings() const noexcept { return onDeviceEmbeddings; }

 private:
  FilePanel filePanel;
  RenamePrompt renamePrompt;
  FolderPanel folderPanel;
  std::function<bool(const std::string& url)> openUrl;
  std::function<void(const std::filesystem::path& file)> revealFile;
  std::function<void(const std::string& pane)> openSettingsHandler;
  std::function<void(const std::string& goal)> openAgentHandler;
  std::function<bool(const sundrelane::WikiCommand& command, const std::string& message)> wikiCommandHandler;
  // What the voice is made with, held until the App makes it (App::voiceReachOf).
  std::unique_ptr<Synthesiser> synthesiser_;
  std::function<void(const std::string& replySoFar)> voiceReadHandler;
  std::function<void(const std::string& reply)> voiceReplyHandler;

 public:

  // -- The chat's models, which live in their own state: reached through the link the App sets
  // (linkModels); without one there are no models and no provider. --
  using ModelProvider = ModelSource::ModelProvider;
  void linkModels(ModelSource* models) { models_ = models; }
  ModelSource& models() const;

 private:
  ModelSource* models_ = nullptr;

 public:

  // -- The outbound guard, which lives in its own state: reached through the link the App sets
  // (linkGuard); without one an empty guard that stores nothing. Start-up hands it the stores it opens. --

  void linkGuard(GuardState* guard) { guard_ = guard; }
  GuardState& guard() const;

 private:
  GuardState* guard_ = nullptr;

 public:

  // -- The settings window --

  // Opens the settings window through its opener (installSettingsOpener) on the pane `pane` ("" keeps the
  // pane last shown); nothing while none is installed.
  void openSettings(const std::string& pane = {});

  // -- The open chat and switching between places (Conversations.cpp) --

  // The chat whose id is selectedID (a copy, or nullptr: valid until the chat list next changes).
  std::optional<Conversation> selectedConversation() const;
  const Conversation* selectedChat() const;
  // The assistant's place: the chats, on an empty chat (the selected one when it is empty).
  void openOrvikAI();
  // Moves a sidebar place (by raw value) onto the place of `target` and stores tabOrder; a text that names
  // no place changes nothing.
  void moveTab(const std::string& moving, sundrelane::SidebarTab target);
  void moveContextTab(const std::string& moving, sundrelane::ContextTab target);
  // The action of a sidebar place.
  void open(sundrelane::SidebarTab tab);
  // Applies `change` to the selected chat in place, as one change of conversations; nothing without one.
  template <class Change>
  void mutateSelected(Change&& change) {
    if (selectedChat() == nullptr) return;
    // The open chat is in memory, so it is changed before changeChat returns.
    chats().changeChat(*selectedID_, [change = std::forward<Change>(change)](Conversation& chat) mutable {
      change(chat);
      return true;
    });
  }

  // The lock state, kept by the App's lock feature and reached through the link it sets (linkLocks);
  // without one no chat is locked or hidden. The App relays the sealed chats' changes.
  void linkLocks(ChatLocks* locks);
  ChatLocks& locks() const;
  Q_SIGNAL void lockedHeadersChanged();
  // The cost of new chat locks the model was made with.
  const LockCost& lockCost() const noexcept { return lockCost_; }

  // -- Network watch and gate (Network.cpp) --

  // Starts watching the VPN once (later calls do nothing): at once and then 5 seconds after each poll ends,
  // the state is read off the main thread, stored in vpnStatus when it changed, and the network gate is
  // applied again, changed or not. Main thread.
  void startNetworkWatch();
  bool isWatchingNetwork() const noexcept { return networkWatchStarted_; }

  // -- The agent (its own state) --

  // Shows the agent sheet for `goal` through openAgentHandler, which the App binds to the agent; without
  // one the sheet is only shown.
  void openAgent(const std::string& goal);

  // -- The way back from a page opened from a chat (Conversations.cpp) --

  // Whether returnToChat has a chat to go back to: the one a page was opened from, still listed.
  bool canReturnToChat() const;
  // Back from a page opened from a chat: shows that chat on the chat page with the composer focused.
  // Nothing when canReturnToChat is false.
  Q_INVOKABLE void returnToChat();

  // The in-app request to turn a document into Library pages, sent by the preview sheet after it closed;
  // the main window answers it with the import (WindowHost::importAttachment).
  Q_SIGNAL void orvikImportAttachment(const sundrelane::Attachment& attachment);


 private:
  HotkeyRegistrar hotkeyRegistrar_;

  // ---- The chat's send pipeline, which lives in its own state: reached through the link the App sets
  // (linkSending); without one nothing is sent or held. The App relays what changes the open chat's
  // Library use to it. ----
 public:
  void linkSending(SendPipeline* sending) { sending_ = sending; }
  SendPipeline& sending() const;

 private:
  SendPipeline* sending_ = nullptr;

  // ---- Folders ----
 public:
  // Where the home folder and the user folders are read from for the deletion check of a section's folder
  // (tests point it elsewhere).
  std::filesystem::path homeFolder;
  // The user's documents folder as the desktop names it (XDG_DOCUMENTS_DIR), where folder choosers start;
  // the home folder when the desktop names none that exists.
  std::filesystem::path documentsFolder() const;
  // The bus name of the portal the windows' file dialogs ask first (Services::filePortal).
  const std::string filePortal;

 public:
  // ---- What the main window's commands reach of the features (WindowHost), given by the App ----
  void setWindowHost(WindowHost* host) { windowHost_ = host; }
  WindowHost* windowHost() const noexcept { return windowHost_; }
  // Every entry into the Library place, also one into the place already shown (the App has the Library
  // read its sections again).
  Q_SIGNAL void libraryEntered();
  // The Library place was opened from the sidebar or a menu: it shows its home, with no page selected.
  Q_SIGNAL void libraryHomeAsked();

 private:
  WindowHost* windowHost_ = nullptr;

 public:
  // ---- Folder choosing ----
  // The folder the user picks in the folder chooser (`folderPanel`, which must be set), lexically normal;
  // none when they cancel. The caller checks that the model still exists when it resumes, and passes a named
  // request (GCC 12 destroys a temporary inside a co_await expression twice).
  QCoro::Task<std::optional<std::filesystem::path>> askForFolder(const FolderPanelRequest& request);
  // Whether a folder chooser is installed.
  bool canAskForFolder() const { return static_cast<bool>(folderPanel); }

 public:
  // ---- The calendar and the to-do list, which live in their own state: what the window's commands ask of
  // them (the App connects these) ----
  // The full calendar, or back to the page shown before it.
  Q_SIGNAL void fullCalendarAsked();
  // The to-do field is to take the focus; todoFocusTokenChanged follows (relayed by the App), as it does
  // whoever asked.
  Q_SIGNAL void todoFieldAsked();
  Q_SIGNAL void todoFocusTokenChanged();
  // A window that shows the calendar's sheets is there.
  Q_SIGNAL void calendarSheetsShown();
};

}  // namespace orvik
