#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqml.h>
#include <QQuickWindow>

#include <malloc.h>

#include <cstdio>
#include <memory>

#include "App/AccessibleItem.hpp"
#include "App/App.hpp"
#include "App/Hotkeys.hpp"
#include "App/QmlTypes.hpp"
#include "App/SingleInstance.hpp"
#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "Browser/WebController.hpp"
#include "HotKeys/GlobalHotkey.hpp"
#include "Platform/Files.hpp"
#include "Platform/Keychain.hpp"
#include "Settings/SettingsWindow.hpp"

int main(int argc, char* argv[]) {
  // The scene graph keeps small images (the icons) in one texture it makes whole at once, by default the
  // window's size rounded up to powers of two: 8 MB for the first window, 16 at 1920 by 1200, in memory
  // with a software renderer. The window's icons fill a small part of a quarter of that; an image that no
  // longer fits gets a texture of its own.
  if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH")) qputenv("QSG_ATLAS_WIDTH", "1024");
  if (!qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) qputenv("QSG_ATLAS_HEIGHT", "512");
  // The web engine shares the window's graphics context, which has to be asked for before the application;
  // the engine itself is loaded on the browser's first use.
  orvik::initializeWebEngine();
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Orvik"));
  QGuiApplication::setOrganizationName(QStringLiteral("Sundrelane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("orvik"));
  orvik::installAccessibleItems();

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
  orvik::AppModel model(defaults);
  orvik::App top(model);
  qml_register_types_Orvik();
  auto& hotKeys = orvik::GlobalHotkey::shared();

  QQmlApplicationEngine engine;
  top.expose(engine);
  // Installed before the main window loads, so the settings command works from the first moment.
  model.installSettingsOpener(orvik::settingsOpener(engine));
  QQuickWindow* window = orvik::loadMainWindow(engine);
  if (window == nullptr) return 1;
  // The stores, the Library and the local models are read once the window is up.
  orvik::afterFirstFrame(*window, [&top, &hotKeys] {
    // The allocator's limits are fixed before the loads. Left to itself it raises both after the first large
    // block is freed (a store read whole, say): later large blocks then come from the threads' heaps, whose
    // free tops are kept, and the loads on the thread pool leave megabytes in every pool thread's heap that
    // trimming cannot give back. The window's own start is left as it was.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    orvik::startApp(top, {sundrelane::KeychainStore(std::string(sundrelane::KeychainStore::applicationService),
                                                    sundrelane::makeSecretServiceKeychain()),
                          &sundrelane::Files::dataFolder,
                          [&hotKeys](std::uint32_t id, const std::optional<sundrelane::ShortcutKey>& key) {
                            return hotKeys.registerKey(key, id);
                          }});
  });
  top.setMainWindow(window);
  if (instance)
    QObject::connect(instance.get(), &orvik::SingleInstance::activationRequested, window,
                     [window] { orvik::bringForward(window); });

  hotKeys.onPress = [&top, window](std::uint32_t id) { orvik::answerHotkey(top, window, id); };
  const int code = QGuiApplication::exec();
  orvik::stopTellingReaders();
  return code;
}
