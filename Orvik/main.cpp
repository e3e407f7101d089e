#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqml.h>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <memory>

#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "Platform/Files.hpp"
#include "Platform/Keychain.hpp"

Q_IMPORT_QML_PLUGIN(OrvikPlugin)

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Orvik"));
  QGuiApplication::setOrganizationName(QStringLiteral("Sundrelane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("orvik"));

  std::shared_ptr<sundrelane::SettingsStore> defaults;
  try {
    defaults = std::make_shared<sundrelane::SettingsStore>(sundrelane::SettingsStore::defaultFile());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Orvik cannot find its settings folder: %s\n", error.what());
    return 1;
  }
  orvik::AppModel model(defaults, orvik::makeQtTimers());
  qmlRegisterSingletonInstance("Orvik", 1, 0, "AppModel", &model);
  orvik::startAppModel(model, {sundrelane::KeychainStore(std::string(sundrelane::KeychainStore::applicationService),
                                                         sundrelane::makeSecretServiceKeychain()),
                               &sundrelane::Files::dataFolder, {}});

  QQmlApplicationEngine engine;
  if (orvik::loadMainWindow(engine) == nullptr) return 1;
  return QGuiApplication::exec();
}
