#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace orvik {

// The main window's smallest size, in device-independent pixels.
inline constexpr int kMainWindowMinimumWidth = 900;
inline constexpr int kMainWindowMinimumHeight = 580;

// Loads the application's main window into `engine`. Returns the window, or nullptr when the QML
// could not be loaded (the engine has printed why). Main thread only.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine);

}  // namespace orvik
