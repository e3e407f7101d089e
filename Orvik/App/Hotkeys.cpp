/*
 * Turns a hot key press into window changes and calls on the App's voice state, deciding by what
 * is active or running at that moment.
 */
#include "App/Hotkeys.hpp"

#include <QGuiApplication>
#include <QWindow>

#include "App/App.hpp"

namespace orvik {

void bringForward(QWindow* window) {
  if (window == nullptr) return;
  window->show();
  window->raise();
  window->requestActivate();
}

void answerHotkey(App& app, QWindow* mainWindow, std::uint32_t id) {
  const Preferences& preferences = app.model().preferences();
  VoiceState& voice = app.voice();
  if (id == AppModel::globalHotkeyID) {
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
      // Hides the other top-level windows along with the main one; the return means no dictation
      // is requested.
      for (QWindow* window : QGuiApplication::topLevelWindows()) window->hide();
      return;
    }
    bringForward(mainWindow);
    if (preferences.globalShortcutAction() == sundrelane::GlobalShortcutAction::dictate) voice.raiseDictationRequestToken();
  } else if (id == AppModel::voiceHotkeyID) {
    // Tested before the surface preference, so a press ends a running conversation whichever
    // surface is now set.
    if (voice.voiceChatActive()) {
      voice.stopVoiceChat();
    } else if (preferences.voiceSurface() == sundrelane::VoiceSurface::widget) {
      voice.startVoiceChat(true, false);
    } else {
      bringForward(mainWindow);
      voice.raiseVoiceChatRequestToken();
    }
  }
}

}  // namespace orvik
