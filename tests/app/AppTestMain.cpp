#include <gtest/gtest.h>

#include <QGuiApplication>

// The tests that need a real X server build this file with ORVIK_TEST_PLATFORM "xcb".
#ifndef ORVIK_TEST_PLATFORM
#define ORVIK_TEST_PLATFORM "offscreen"
#endif

// One QGuiApplication for the whole program, as the application has.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", ORVIK_TEST_PLATFORM);
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
