#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include "App/Startup.hpp"

Q_IMPORT_QML_PLUGIN(OrvikPlugin)

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Orvik"));
  QGuiApplication::setOrganizationName(QStringLiteral("Sundrelane"));
  QGuiApplication::setDesktopFileName(QStringLiteral("orvik"));

  QQmlApplicationEngine engine;
  if (orvik::loadMainWindow(engine) == nullptr) return 1;
  return QGuiApplication::exec();
}
