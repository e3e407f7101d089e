#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "App/App.hpp"
#include "App/QmlTypes.hpp"
#include "AppModel/AppModel.hpp"
#include "HotKeys/GlobalHotkey.hpp"
#include "Icons/IconProvider.hpp"
#include "OtherClient.hpp"
#include "Platform/SettingsStore.hpp"
#include "Settings/SettingsWindow.hpp"

namespace shortcuts_pane_tests {

using orvik::GlobalHotkey;
using orvik::test::OtherClient;

namespace {

QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findItem(child, name)) return found;
  return nullptr;
}

// The settings window of a fresh app on this X server, its global shortcuts registered with the system's
// registry, showing the shortcuts pane.
class ShortcutsPaneTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    model = std::make_unique<orvik::AppModel>(
        std::make_shared<sundrelane::SettingsStore>(folder.filePath("settings.json").toStdString()));
    top = std::make_unique<orvik::App>(*model);
    qml_register_types_Orvik();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("icon"), new orvik::IconProvider);
    top->expose(engine);
  }
  void TearDown() override {
    delete window;
    hotKeys.registerKey(std::nullopt, GlobalHotkey::mainId);
    hotKeys.registerKey(std::nullopt, GlobalHotkey::voiceId);
  }

  // Registers the shortcuts with the system's registry, then shows the pane.
  void open() {
    model->installHotkeys([this](std::uint32_t id, const std::optional<sundrelane::ShortcutKey>& key) {
      return hotKeys.registerKey(key, id);
    });
    window = orvik::loadSettingsWindow(engine);
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QMetaObject::invokeMethod(window, "showPane", Q_ARG(QVariant, QStringLiteral("Shortcuts")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("voiceShortcut") != nullptr; }));
  }
  QQuickItem* item(const QString& name) const { return findItem(window->contentItem(), name); }
  QQuickItem* in(const QString& recorder, const QString& name) const { return findItem(item(recorder), name); }

  // Presses the record button of `recorder`, then the keys.
  void record(const QString& recorder, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QQuickItem* button = in(recorder, QStringLiteral("recordShortcut"));
    ASSERT_NE(button, nullptr);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    QTest::keyClick(window, key, modifiers);
  }
  QString shown(const QString& recorder) const {
    return in(recorder, QStringLiteral("recordShortcut"))->property("contentItem").value<QQuickItem*>()->property("text").toString();
  }
  QString refusal(const QString& recorder) const {
    QQuickItem* line = in(recorder, QStringLiteral("shortcutRefusal"));
    return line->isVisible() ? line->property("text").toString() : QString();
  }

  QTemporaryDir folder;
  GlobalHotkey& hotKeys = GlobalHotkey::shared();
  std::unique_ptr<orvik::AppModel> model;
  std::unique_ptr<orvik::App> top;
  QQmlEngine engine;
  QQuickWindow* window = nullptr;
};

}  // namespace

// A combination another X client holds is refused beside the recorder it was pressed in and never shown as
// set; one that the other shortcut holds is refused too, and the shortcut that holds it keeps it.
TEST_F(ShortcutsPaneTest, RefusesACombinationHeldElsewhereWhereItWasRecorded) {
  OtherClient other;
  ASSERT_TRUE(other.grabSuperAltY());
  open();
  model->preferences().setGlobalShortcut(std::nullopt);

  record(QStringLiteral("voiceShortcut"), Qt::Key_Y, Qt::MetaModifier | Qt::AltModifier);
  EXPECT_EQ(refusal(QStringLiteral("voiceShortcut")),
            "Meta+Alt+Y is already used by another program. Choose another shortcut.");
  EXPECT_EQ(shown(QStringLiteral("voiceShortcut")), "Not set");
  EXPECT_FALSE(hotKeys.isRegistered(GlobalHotkey::voiceId));

  record(QStringLiteral("globalShortcut"), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(shown(QStringLiteral("globalShortcut")), "Alt+Ctrl+K");
  EXPECT_TRUE(hotKeys.isRegistered(GlobalHotkey::mainId));
  record(QStringLiteral("voiceShortcut"), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(refusal(QStringLiteral("voiceShortcut")),
            "Alt+Ctrl+K is already Orvik's other global shortcut. Choose another one.");
  EXPECT_EQ(shown(QStringLiteral("voiceShortcut")), "Not set");
  EXPECT_EQ(shown(QStringLiteral("globalShortcut")), "Alt+Ctrl+K");
  EXPECT_TRUE(hotKeys.isRegistered(GlobalHotkey::mainId));
}

}  // namespace shortcuts_pane_tests
