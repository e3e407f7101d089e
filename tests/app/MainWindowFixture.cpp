#include "MainWindowFixture.hpp"

#include <QtQml/qqml.h>

#include <filesystem>

#include "Main/QmlTypes.hpp"

namespace orvik::test {

namespace {

// The model the next engine's AppModel singleton gives; the type is registered once for the program.
AppModel* currentModel = nullptr;

void registerModelType() {
  static const bool registered = [] {
    qml_register_types_Orvik();
    qmlRegisterSingletonType<AppModel>("Orvik", 1, 0, "AppModel", [](QQmlEngine*, QJSEngine*) {
      QJSEngine::setObjectOwnership(currentModel, QJSEngine::CppOwnership);
      return static_cast<AppModel*>(currentModel);
    });
    return true;
  }();
  (void)registered;
}

}  // namespace

void MainWindowTest::SetUp() {
  // The Trash of these tests is the one in the temporary folder.
  std::filesystem::create_directories(dir / "data");
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
  model = std::make_unique<AppModel>(std::make_shared<sundrelane::SettingsStore>(dir / "settings.json"),
                                     std::make_unique<FakeTimers>(std::make_shared<FakeTimers::Clock>()));
  // A fresh settings file asks for the setup checklist; its sheet would hold the window's keys.
  model->setShowOnboarding(false);
  currentModel = model.get();
  registerModelType();
  engine = std::make_unique<QQmlApplicationEngine>();
  window = loadMainWindow(*engine);
  ASSERT_NE(window, nullptr);
  window->resize(1400, 800);
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  view = window->findChild<ContentView*>("contentState");
  ASSERT_NE(view, nullptr);
}

void MainWindowTest::TearDown() {
  engine.reset();
  currentModel = nullptr;
  model.reset();
}

QObject* MainWindowTest::find(const char* name) const {
  const QString wanted = QString::fromUtf8(name);
  if (QObject* found = window->findChild<QObject*>(wanted)) return found;
  return window->contentItem()->findChild<QObject*>(wanted);
}

QPoint MainWindowTest::centreOf(const char* name) const {
  QQuickItem* found = item(name);
  if (found == nullptr) return {};
  return found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint();
}

}  // namespace orvik::test
