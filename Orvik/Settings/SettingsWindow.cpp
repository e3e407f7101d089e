#include "Settings/SettingsWindow.hpp"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <cstdio>

#include "App/Startup.hpp"

namespace orvik {

QQuickWindow* loadSettingsWindow(QQmlEngine& engine) {
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Orvik/Settings/SettingsView.qml")));
  QObject* made = component.create();
  auto* window = qobject_cast<QQuickWindow*>(made);
  if (window == nullptr) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    delete made;
    return nullptr;
  }
  QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
  fitToScreen(*window);
  return window;
}

std::function<void(const std::string& pane)> settingsOpener(QQmlEngine& engine) {
  return [engine = &engine, window = QPointer<QQuickWindow>()](const std::string& pane) mutable {
    if (!window) {
      window = loadSettingsWindow(*engine);
      if (!window) return;
      static_cast<QObject*>(window.data())->setParent(engine);
    }
    if (!pane.empty())
      QMetaObject::invokeMethod(window, "showPaneKey", Q_ARG(QVariant, QVariant(QString::fromStdString(pane))));
    window->show();
    window->raise();
    window->requestActivate();
  };
}

}  // namespace orvik
