#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

#include "AppModel/AppModel.hpp"
#include "Records/KeychainStore.hpp"

class QQmlApplicationEngine;
class QQuickWindow;

namespace orvik {

// The main window's smallest size, in device-independent pixels.
inline constexpr int kMainWindowMinimumWidth = 900;
inline constexpr int kMainWindowMinimumHeight = 580;

// Loads the application's main window into `engine`, whose network access then refuses every request.
// Returns the window, or nullptr when the QML could not be loaded (the engine has printed why). Main
// thread only.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine);

// Makes `window` open within its screen's free area: its size, and its minimum and maximum where they
// are larger than that area (a scaled screen), give way to it.
void fitToScreen(QQuickWindow& window);

// The data folder, made when missing; throws an exception whose what() is the sentence to show. Called
// on a worker thread.
using DataFolderSource = std::function<std::filesystem::path()>;

// What start-up reaches outside the model: the keychain of the application's service, the data folder
// and the system-wide hot-key registry.
struct StartupServices {
  sundrelane::KeychainStore keychain;
  DataFolderSource dataFolder;
  AppModel::HotkeyRegistrar registerHotkey;
};

// Runs `start` once, when `window` has shown its first frame, so that nothing start-up reads (which grows
// with the user's data) holds the window back; or after `longest` when no frame comes (a window that is
// not exposed). Main thread.
void afterFirstFrame(QQuickWindow& window, std::function<void()> start,
                     std::chrono::milliseconds longest = std::chrono::seconds(3));

}  // namespace orvik
