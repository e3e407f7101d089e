/*
 * Builds the application model from a settings store and a set of services, then keeps settings,
 * hot keys and sheets in step with one another. Construction ends by restoring the settings, and
 * each restored setting can trigger a start-up step such as choosing the launch place or seeding a
 * shortcut. Later changes come back through settingStored, which applies the network gate or
 * registers a hot key again. Failed settings writes handled here end as one kind of notice.
 */
#include "AppModel/AppModel.hpp"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QtGlobal>

#include "Agent/AgentSheets.hpp"
#include "Base/OutsideApps.hpp"
#include "Base/StateSingleton.hpp"
#include "Help/HelpSheets.hpp"
#include "Library/LibrarySheets.hpp"
#include "Platform/NetworkGate.hpp"

namespace orvik {

using namespace sundrelane;

AppModel* AppModel::create(QQmlEngine* engine, QJSEngine*) { return stateOf<AppModel>(engine, "orvikAppModel"); }

// Members are built in the order the header declares them, so preferences_ exists before notices_
// and the handlers. The callbacks given to it capture `this` and must not run before the
// constructor body.
AppModel::AppModel(std::shared_ptr<SettingsStore> defaultsStore, Services services, QObject* parent)
    : QObject(parent),
      defaults(std::move(defaultsStore)),
      preferences_(defaults,
                   {.stored = [this](Preferences::Setting setting) { settingStored(setting); },
                    .restored = [this](Preferences::Setting setting) { settingRestored(setting); },
                    .failed = [this](const std::exception& error) { reportSettingsFailure(error); }},
                   this),
      timers_(services.timers ? std::move(services.timers) : makeQtTimers()),
      providerFactory(std::move(services.providerFactory)),
      localServerURL(std::move(services.localServerURL)),
      hostResolver(std::move(services.hostResolver)),
      onDeviceEmbeddings(services.onDeviceEmbeddings),
      filePanel(std::move(services.filePanel)),
      renamePrompt(std::move(services.renamePrompt)),
      folderPanel(std::move(services.folderPanel)),
      openUrl(std::move(services.openUrl)),
      revealFile(std::move(services.revealFile)),
      openSettingsHandler([opener = std::move(services.openSettings)](const std::string&) {
        // This service takes no pane, so the pane asked for is dropped until installSettingsOpener
        // sets an opener that accepts one.
        if (opener) opener();
      }),
      openAgentHandler(std::move(services.openAgentHandler)),
      wikiCommandHandler(std::move(services.wikiCommandHandler)),
      voiceReadHandler(std::move(services.voiceReadHandler)),
      voiceReplyHandler(std::move(services.voiceReplyHandler)),
      filePortal(std::move(services.filePortal)) {
  if (!openUrl)
    openUrl = [](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
  // Reads openUrl through `this` at each call, so it uses whichever opener the model holds by
  // then.
  if (!revealFile)
    revealFile = [this](const std::filesystem::path& file) { OutsideApps::reveal(file, QDBusConnection::sessionBus(), openUrl); };
  homeFolder = QDir::homePath().toStdString();
  // Library writes run one at a time, in the order asked.
  synthesiser_ = std::move(services.synthesiser);
  dictation_ = std::move(services.dictation);
  lockCost_ = services.lockCost;
  vpnStatusSource_ = std::move(services.vpnStatus);
  // Comes last because restoring calls back into settingRestored, which needs the members set up
  // above.
  restoreSettings();
}

AppModel::~AppModel() = default;

SendPipeline& AppModel::sending() const {
  // One unlinked fallback shared by all models, so callers get a valid reference without a null
  // check.
  static SendPipeline none(nullptr);
  return sending_ ? *sending_ : none;
}

GuardState& AppModel::guard() const {
  static GuardState none({}, nullptr);
  return guard_ ? *guard_ : none;
}

void AppModel::openSettings(const std::string& pane) {
  if (openSettingsHandler) openSettingsHandler(pane);
}

void AppModel::restoreSettings() {
  // Collects the writes made while restoring, such as those of seedShortcuts, until the commit
  // below.
  SettingsStore::Batch batch(*defaults);
  preferences_.restore();
  try {
    batch.commit();
  } catch (const std::exception& error) {
    reportSettingsFailure(error);
  }
}

void AppModel::settingStored(Preferences::Setting setting) {
  using enum Preferences::Setting;
  if (setting == vpnKillSwitch) applyNetworkGate();
  else if (setting == globalShortcut) registerHotkey(globalHotkeyID);
  else if (setting == voiceShortcut) registerHotkey(voiceHotkeyID);
}

void AppModel::settingRestored(Preferences::Setting setting) {
  using enum Preferences::Setting;
  if (setting == vpnKillSwitch) {
    // Until the first VPN poll answers, the VPN counts as unknown: with the kill switch on nothing goes out,
    // and the user reads why from the start.
    applyNetworkGate();
  } else if (setting == defaultContextTab) {
    // chooseLaunchPlace reads openingPage and hiddenTabs, so both must be restored before this
    // setting is reported.
    setContextTab(preferences_.defaultContextTab());
    chooseLaunchPlace();
  } else if (setting == globalShortcutAction) {
    // Needs globalShortcut already restored: read too early it would look empty, and the default
    // would replace the user's own.
    seedShortcuts();
    // The setup checklist greets every launch until its "Done" or "Add a section" stored this.
    if (!defaults->readBool("onboardingDone")) sheets_.open(HelpSheets::onboarding);
  }
}

void AppModel::chooseLaunchPlace() {
  const SidebarTab place = placeOf(preferences_.openingPage());
  // Falls back to the chats twice: when the opening place is hidden, and when it has no sidebar
  // mode.
  setSidebarMode(preferences_.hiddenTabs().contains(place) ? SidebarMode::chats : modeOf(place).value_or(SidebarMode::chats));
}

void AppModel::seedShortcuts() {
  if (defaults->readBool("shortcutsSeeded")) return;  // a shortcut the user removed stays removed
  // Stored before the check below, so a user who already has a shortcut also counts as seeded and
  // gets no default after removing it later.
  writeSetting<SettingForm::Bool>("shortcutsSeeded", true);
  if (preferences_.globalShortcut()) return;
  preferences_.setGlobalShortcut(defaultGlobalShortcut());
  preferences_.setGlobalShortcutAction(GlobalShortcutAction::dictate);
}

void AppModel::finishOnboarding(bool addSection) {
  // A failed write is only reported, so the sheet still closes but opens again at the next launch.
  writeSetting<SettingForm::Bool>("onboardingDone", true);
  sheets_.close(HelpSheets::onboarding);
  if (addSection) openAddSection();
}

void AppModel::openAddSection() { sheets_.open(LibrarySheets::addSection); }

void AppModel::openAgent(const std::string& goal) {
  if (openAgentHandler) openAgentHandler(goal);
  else sheets_.open(AgentSheets::agent);
}

ShortcutKey AppModel::defaultGlobalShortcut() { return ShortcutKey{16, 0x1800, "Meta+Alt+Y"}; }

void AppModel::installHotkeys(HotkeyRegistrar registrar) {
  // Must be set first, since registerHotkey returns at once without a registrar.
  hotkeyRegistrar_ = std::move(registrar);
  registerHotkey(globalHotkeyID);
  registerHotkey(voiceHotkeyID);
}

void AppModel::registerHotkey(std::uint32_t id) {
  if (!hotkeyRegistrar_) return;  // start-up registers both once the registry is installed
  // Any id other than globalHotkeyID is treated as the voice shortcut.
  const bool global = id == globalHotkeyID;
  const types::OptionalShortcut& shortcut = global ? preferences_.globalShortcut() : preferences_.voiceShortcut();
  // Called even without a shortcut, so that the combination held under this id is released.
  auto refusal = hotkeyRegistrar_(id, shortcut);
  if (!shortcut) refusal.reset();
  if (refusal)
    preferences_.dropShortcut(global ? Preferences::Setting::globalShortcut : Preferences::Setting::voiceShortcut);
  // Runs on success too, where the empty refusal clears an earlier sentence. If id 1 is refused,
  // globalShortcut is dropped and the sentence goes to globalShortcutRefusal, leaving the voice
  // shortcut alone.
  if (global) setGlobalShortcutRefusal(std::move(refusal)); else setVoiceShortcutRefusal(std::move(refusal));
}

void AppModel::holdSettingsWrites() {
  // Holds are not counted: after two holds, the first release writes and the second finds nothing
  // to do.
  if (!settingsHold_) settingsHold_.emplace(*defaults);
}

void AppModel::releaseSettingsWrites() {
  if (!settingsHold_) return;
  try {
    settingsHold_->commit();
  } catch (const std::exception& error) {
    reportSettingsFailure(error);
  }
  // Outside the try, so the hold also ends when the commit fails; otherwise later writes would
  // stay held back.
  settingsHold_.reset();
}

void AppModel::reportSettingsFailure(const std::exception& error) {
  notices_.report("Couldn’t save your settings: " + std::string(error.what()));
}

}  // namespace orvik
