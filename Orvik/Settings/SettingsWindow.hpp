#pragma once

class QQmlEngine;
class QQuickWindow;

namespace orvik {

class AppModel;

// Installs the model's openSettingsHandler: the first call loads the settings window into `engine`, and
// every call shows it and brings it forward. The window lives as long as the engine. Main thread only.
void installSettingsWindow(QQmlEngine& engine, AppModel& model);

// Loads a new settings window into `engine`, hidden; nullptr when the QML could not be loaded (the engine
// has said why on stderr). The caller owns it.
QQuickWindow* loadSettingsWindow(QQmlEngine& engine);

}  // namespace orvik
