#include "AppModel/AppModel.hpp"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGlobal>

#include "Platform/NetworkGate.hpp"

namespace orvik {

using namespace sundrelane;

AppModel::AppModel(std::shared_ptr<SettingsStore> defaultsStore, std::unique_ptr<Timers> timers, QObject* parent)
    : QObject(parent), defaults(std::move(defaultsStore)), timers_(std::move(timers)) {
  restoreSettings();
}

AppModel::~AppModel() = default;

void AppModel::restoreSettings() {
  SettingsStore::Batch batch(*defaults);
  // The appearance is taken as stored, without writing it back.
  if (const auto value = Raw<AppearanceChoice>::read(*defaults, "appearance", appearance_))
    assign<Publish::ifChanged>(appearance_, *value, &AppModel::appearanceChanged);
#define ORVIK_RESTORE_SETTING(Type, name, Name, fallback, Form) \
  if (std::string_view(#name) != "appearance") restoreSetting<Form, Type>(#name, fallback, &AppModel::set##Name);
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
  setShowOnboarding(!defaults->readBool("onboardingDone"));
  try {
    batch.commit();
  } catch (const std::exception& error) {
    reportSettingsFailure(error);
  }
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
  if (gate.blocksOutbound() && !blockedBefore) setErrorMessage(std::string(NetworkGate::explanation));
}

void AppModel::applyHistoryLimit() {
  // Zero keeps every version.
  const std::optional<int> limit =
      historyLimit_ <= 0 ? std::nullopt : std::optional<int>(static_cast<int>(std::min<Int>(historyLimit_, INT32_MAX)));
  for (const auto& [id, kb] : kbs_) {
    (void)QtConcurrent::run([kb = kb, limit] { kb->setHistoryLimit(limit); });
  }
}

}  // namespace orvik
