#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqml.h>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <memory>

#include "App/SingleInstance.hpp"
#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "HotKeys/GlobalHotkey.hpp"
#include "Platform/Files.hpp"
#include "Main/QmlTypes.hpp"

Q_IMPORT_QML_PLUGIN(OrvikPlugin)

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Orvik"));
  QGuiApplication::setOrganizationName(QStringLiteral("Sundrelane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("orvik"));

  // One process per data folder: a later launch brings this one forward and ends. A data folder that
  // cannot be made is left to the start-up, which tells the user.
  std::unique_ptr<orvik::SingleInstance> instance;
  try {
    instance = std::make_unique<orvik::SingleInstance>(sundrelane::Files::dataFolder());
  } catch (const std::exception&) {
  }
  if (instance && instance->claim() == orvik::SingleInstance::Claim::handedOver) return 0;

  std::shared_ptr<sundrelane::SettingsStore> defaults;
  try {
    defaults = std::make_shared<sundrelane::SettingsStore>(sundrelane::SettingsStore::defaultFile());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Orvik cannot find its settings folder: %s\n", error.what());
    return 1;
  }
  orvik::AppModel model(defaults, orvik::makeQtTimers());
  qml_register_types_Orvik();
  qmlRegisterSingletonInstance("Orvik", 1, 0, "AppModel", &model);

  QQmlApplicationEngine engine;
  QQuickWindow* window = orvik::loadMainWindow(engine);
  if (window == nullptr) return 1;
  const auto bringForward = [window] {
    window->show();
    window->raise();
    window->requestActivate();
  };
  if (instance) QObject::connect(instance.get(), &orvik::SingleInstance::activationRequested, window, bringForward);

  auto& hotKeys = orvik::GlobalHotkey::shared();
  hotKeys.onPress = [bringForward](std::uint32_t id) {
    if (id == orvik::GlobalHotkey::mainId) bringForward();
  };
  const auto registerMain = [&model, &hotKeys] {
    if (const auto problem = hotKeys.registerKey(model.globalShortcut(), orvik::GlobalHotkey::mainId)) {
      std::fprintf(stderr, "Orvik: %s\n", problem->c_str());
    }
  };
  registerMain();
  QObject::connect(&model, &orvik::AppModel::globalShortcutChanged, &model, registerMain);
  return QGuiApplication::exec();
}
