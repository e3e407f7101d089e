#include "App/Startup.hpp"

#include "App/RefusingNetworkAccess.hpp"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

#include "Icons/IconProvider.hpp"

namespace orvik {

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine) {
  engine.addImageProvider(QStringLiteral("icon"), new IconProvider);
  static RefusingNetworkAccessFactory refusing;  // engines do not own their factory
  engine.setNetworkAccessManagerFactory(&refusing);
  // Where the feature modules (Orvik.Chat, ...) keep their qmldir; Qt 6.5 looks there by itself.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvik/Main/Main.qml")));
  const auto roots = engine.rootObjects();
  if (roots.isEmpty()) return nullptr;
  return qobject_cast<QQuickWindow*>(roots.first());
}

namespace {

void bringForward(QWindow* window) {
  if (window == nullptr) return;
  window->show();
  window->raise();
  window->requestActivate();
}

}  // namespace

void answerHotkey(AppModel& model, QWindow* mainWindow, std::uint32_t id) {
  if (id == AppModel::globalHotkeyID) {
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
      for (QWindow* window : QGuiApplication::topLevelWindows()) window->hide();
      return;
    }
    bringForward(mainWindow);
    if (model.preferences().globalShortcutAction() == sundrelane::GlobalShortcutAction::dictate) model.raiseDictationRequestToken();
  } else if (id == AppModel::voiceHotkeyID && !model.voiceChatActive() &&
             model.preferences().voiceSurface() == sundrelane::VoiceSurface::window) {
    bringForward(mainWindow);
    model.raiseVoiceChatRequestToken();
  }
}

void startAppModel(AppModel& model, StartupServices services) {
  model.systemProfile = sundrelane::SystemProfile::current();
  model.installHotkeys(std::move(services.registerHotkey));
  model.restoreWorkspaces();
  model.openStore(std::move(services.keychain), std::move(services.dataFolder));
  // Until the local server answers, the chat header says it is not running and no local model is chosen.
  model.refreshOllama();
}

}  // namespace orvik
