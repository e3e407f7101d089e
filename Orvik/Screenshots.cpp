// Writes the main window in every theme family, light and dark, as PNG files into the folder given as the
// first argument. Runs offscreen on a settings file of its own, so the user's settings are never touched.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQml/qqml.h>

#include <cstdio>

#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "Main/QmlTypes.hpp"
#include "Platform/RawValues.hpp"

Q_IMPORT_QML_PLUGIN(OrvikPlugin)

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: OrvikScreenshots <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  QTemporaryDir data;
  if (!data.isValid()) return 1;

  orvik::AppModel model(std::make_shared<sundrelane::SettingsStore>((data.path() + "/settings.json").toStdString()),
                        orvik::makeQtTimers());
  model.setShowOnboarding(false);
  qml_register_types_Orvik();
  qmlRegisterSingletonInstance("Orvik", 1, 0, "AppModel", &model);
  QQmlApplicationEngine engine;
  QQuickWindow* window = orvik::loadMainWindow(engine);
  if (window == nullptr) return 1;
  window->resize(1280, 800);
  if (!QTest::qWaitForWindowExposed(window)) return 1;

  for (sundrelane::ThemeFamily family : sundrelane::allCases<sundrelane::ThemeFamily>()) {
    for (bool dark : {false, true}) {
      model.setThemeFamily(family);
      model.setAppearance(dark ? sundrelane::AppearanceChoice::darkMinimal : sundrelane::AppearanceChoice::lightEditorial);
      QTest::qWait(100);
      const std::string_view raw = sundrelane::rawValue(family);
      const QString name = QStringLiteral("main-%1-%2.png")
                               .arg(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())),
                                    dark ? QStringLiteral("dark") : QStringLiteral("light"));
      if (!window->grabWindow().save(folder + "/" + name)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(name));
        return 1;
      }
    }
  }
  return 0;
}
