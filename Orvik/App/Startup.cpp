#include "App/Startup.hpp"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace orvik {

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine) {
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Orvik/qml/Main.qml")));
  const auto roots = engine.rootObjects();
  if (roots.isEmpty()) return nullptr;
  return qobject_cast<QQuickWindow*>(roots.first());
}

}  // namespace orvik
