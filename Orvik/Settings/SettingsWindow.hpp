#pragma once

#include <functional>
#include <string>

class QQmlEngine;
class QQuickWindow;

namespace orvik {

// The action that opens the settings window on the pane asked for (a pane key, or "" for the pane last
// shown): its first call loads the window into `engine`, and every call shows it and brings it forward.
// The window lives as long as the engine. Main thread only.
std::function<void(const std::string& pane)> settingsOpener(QQmlEngine& engine);

// Loads a new settings window into `engine`, hidden; nullptr when the QML could not be loaded (the engine
// has said why on stderr). The caller owns it.
QQuickWindow* loadSettingsWindow(QQmlEngine& engine);

}  // namespace orvik
