#pragma once

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "FakeTimers.hpp"
#include "Main/ContentView.hpp"
#include "support/TempDir.hpp"

namespace orvik::test {

// Runs the event loop until `condition` holds, for at most three seconds; gives whether it held.
inline bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 3000); }

// The real main window, loaded offscreen on a fresh AppModel whose settings and Trash live in a temporary
// folder. The window is active, so its keys reach the menu commands.
class MainWindowTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  ContentView* view = nullptr;

  void SetUp() override;
  void TearDown() override;

  // The object of the window named `name`, or nullptr.
  QObject* find(const char* name) const;
  QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(find(name)); }
  // The centre of `name` in window coordinates.
  QPoint centreOf(const char* name) const;
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(window, key, modifiers);
  }
};

}  // namespace orvik::test
