#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "App/Startup.hpp"

TEST(MainWindow, OpensWithItsMinimumSize) {
  QQmlApplicationEngine engine;
  QQuickWindow* window = orvik::loadMainWindow(engine);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->minimumWidth(), orvik::kMainWindowMinimumWidth);
  EXPECT_EQ(window->minimumHeight(), orvik::kMainWindowMinimumHeight);
  EXPECT_GE(window->width(), orvik::kMainWindowMinimumWidth);
  EXPECT_GE(window->height(), orvik::kMainWindowMinimumHeight);
}
