#include "AppModel/AppModel.hpp"

#include <QtGlobal>

#include "Platform/NetworkGate.hpp"
#include "Voice/SpeechDispatcherSpeaker.hpp"

namespace orvik {

using namespace sundrelane;

AppModel::AppModel(std::shared_ptr<SettingsStore> defaultsStore, Services services, QObject* parent)
    : QObject(parent),
      defaults(std::move(defaultsStore)),
      timers_(services.timers ? std::move(services.timers) : makeQtTimers()),
      providerFactory(std::move(services.providerFactory)),
      localServerURL(std::move(services.localServerURL)),
      hostResolver(std::move(services.hostResolver)),
      onDeviceEmbeddings(services.onDeviceEmbeddings),
      filePanel(std::move(services.filePanel)),
      renamePrompt(std::move(services.renamePrompt)),
      openSettingsHandler(std::move(services.openSettings)),
      openAgentHandler(std::move(services.openAgentHandler)),
      wikiCommandHandler(std::move(services.wikiCommandHandler)),
      voiceReadHandler(std::move(services.voiceReadHandler)),
      voiceReplyHandler(std::move(services.voiceReplyHandler)) {
  speaker_ = services.speaker ? std::move(services.speaker) : makeSpeechDispatcherSpeaker();
  speaker_->onEnded = [this] { speechEnded(); };
  // The selected chat's Library use follows the chat, its settings and the provider kind.
  for (auto changed : {&AppModel::selectedIDChanged, &AppModel::conversationsChanged, &AppModel::providerKindChanged})
    connect(this, changed, this, &AppModel::currentWikiModeChanged);
  restoreSettings();
}

AppModel::~AppModel() {
  // Document reading on the thread pool ends at its next check instead of running on for nobody.
  for (auto& run : attachRuns_) run.request_stop();
  // A typed model name still waiting for its write is kept.
  if (modelsUnwritten_) writeSetting<SettingForm::StringMap>("models", modelNames_);
}

void AppModel::restoreSettings() {
  SettingsStore::Batch batch(*defaults);
  // The appearance is taken as stored, without writing it back.
  if (const auto value = Raw<AppearanceChoice>::read(*defaults, "appearance", appearance_))
    assign<Publish::ifChanged>(appearance_, *value, &AppModel::appearanceChanged);
#define ORVIK_RESTORE_SETTING(Type, name, Name, fallback, Form)                                           \
  if (std::string_view(#name) != "appearance") restoreSetting<Form, Type>(#name, fallback, &AppModel::set##Name); \
  settingRestored(#name);
  ORVIK_SETTINGS(ORVIK_RESTORE_SETTING)
#undef ORVIK_RESTORE_SETTING

  // Settings written by their feature operations, read here only.
  using SettingForm::Provider;
  using SettingForm::StringMap;
  setProviderKind(*Provider::read(*defaults, "provider", ProviderKind::ollama));
  setModelNames(*StringMap::read(*defaults, "models", {}));
  setKbProviderKind(*Provider::read(*defaults, "kbProvider", ProviderKind::ollama));
  setKbModelNames(*StringMap::read(*defaults, "kbModels", {}));
  setModelLabels(*StringMap::read(*defaults, "modelLabels", {}));
  setVoiceLabels(*StringMap::read(*defaults, "voiceLabels", {}));
  try {
    batch.commit();
  } catch (const std::exception& error) {
    reportSettingsFailure(error);
  }
}

void AppModel::settingRestored(std::string_view key) {
  if (key == "vpnKillSwitch") {
    // Until the first VPN poll answers, the VPN counts as unknown: with the kill switch on nothing goes out.
    NetworkGate::shared().configure(vpnKillSwitch_, VPNStatus::unknown);
  } else if (key == "defaultNoteStorage") {
    restoreNotesFolder();
  } else if (key == "defaultContextTab") {
    setContextTab(defaultContextTab_);
    chooseLaunchPlace();
  } else if (key == "globalShortcutAction") {
    seedShortcuts();
    // "onboardingDone" is not read yet: until the setup checklist is built, its placeholder opens only when
    // asked (Help menu, palette), never by itself at launch.
  }
}

void AppModel::restoreNotesFolder() {
  // A folder bookmark is the folder's absolute path; a folder that is gone leaves plain notes without one.
  const auto bookmark = defaults->readBytes("notesFolderBookmark");
  if (!bookmark || bookmark->empty()) return;
  const std::filesystem::path folder(stringOf(*bookmark));
  std::error_code error;
  if (!folder.is_absolute() || !std::filesystem::is_directory(folder, error)) return;
  setPlainNoteFolder(PlainNoteFolder(folder));
}

void AppModel::chooseLaunchPlace() {
  const SidebarTab place = placeOf(openingPage_);
  setSidebarMode(hiddenTabs_.contains(place) ? SidebarMode::chats : modeOf(place).value_or(SidebarMode::chats));
}

void AppModel::seedShortcuts() {
  if (defaults->readBool("shortcutsSeeded")) return;  // a shortcut the user removed stays removed
  writeSetting<SettingForm::Bool>("shortcutsSeeded", true);
  if (globalShortcut_) return;
  setGlobalShortcut(defaultGlobalShortcut());
  setGlobalShortcutAction(GlobalShortcutAction::dictate);
}

ShortcutKey AppModel::defaultGlobalShortcut() { return ShortcutKey{16, 0x1800, "Meta+Alt+Y"}; }

void AppModel::installHotkeys(HotkeyRegistrar registrar) {
  hotkeyRegistrar_ = std::move(registrar);
  registerHotkey(globalHotkeyID);
  registerHotkey(voiceHotkeyID);
}

void AppModel::registerHotkey(std::uint32_t id) {
  if (!hotkeyRegistrar_) return;  // start-up registers both once the registry is installed
  const bool global = id == globalHotkeyID;
  OptionalShortcut& shortcut = global ? globalShortcut_ : voiceShortcut_;
  auto refusal = hotkeyRegistrar_(id, shortcut);
  if (!shortcut) refusal.reset();
  if (refusal)
    assign<Publish::ifChanged>(shortcut, OptionalShortcut{},
                               global ? &AppModel::globalShortcutChanged : &AppModel::voiceShortcutChanged);
  if (global) setGlobalShortcutRefusal(std::move(refusal)); else setVoiceShortcutRefusal(std::move(refusal));
}

void AppModel::refuseFromQml(const char* property, const QVariant& value) {
#ifndef NDEBUG
  qWarning("AppModel.%s cannot take a %s from QML", property, value.typeName() ? value.typeName() : "null");
#else
  Q_UNUSED(property);
  Q_UNUSED(value);
#endif
}

void AppModel::reportSettingsFailure(const std::exception& error) {
  setErrorMessage("Couldn’t save your settings: " + std::string(error.what()));
}

void AppModel::applyNetworkGate() {
  NetworkGate& gate = NetworkGate::shared();
  const bool blockedBefore = gate.blocksOutbound();
  gate.configure(vpnKillSwitch_, vpnStatus_);
  if (gate.blocksOutbound() && !blockedBefore) {
    // The HTTP layer has already cut every outside transfer; the chat's tasks end with what came.
    if (providerKind_ != ProviderKind::ollama) stop();
    setErrorMessage(std::string(NetworkGate::explanation));
  }
}

void AppModel::applyHistoryLimit() {
  // Zero keeps every version.
  const std::optional<int> limit =
      historyLimit_ <= 0 ? std::nullopt : std::optional<int>(static_cast<int>(std::min<Int>(historyLimit_, INT32_MAX)));
  for (const auto& [id, kb] : kbs_) {
    // The section takes the limit once its running work lets go of it; that never fails.
    [](std::shared_ptr<KnowledgeBase> kb, std::optional<int> limit) -> QCoro::Task<> {
      auto limiting = onPool([kb, limit] { kb->setHistoryLimit(limit); });
      co_await limiting;
    }(kb, limit);
  }
}

}  // namespace orvik
