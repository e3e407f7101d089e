#pragma once

#include <cstdint>

class QWindow;

namespace orvik {

class App;

// Answers a press of the system-wide hot key `id` (AppModel::globalHotkeyID or voiceHotkeyID).
// The global shortcut hides the application when it is active; otherwise it brings `mainWindow` forward
// (when there is one) and, with the action "dictate", raises the voice's dictationRequestToken. The voice
// shortcut stops a running voice conversation; otherwise, with the voice surface "widget", it starts one in
// the voice card without bringing the application forward, and with "window" it brings the window forward
// and raises voiceChatRequestToken. Any other id does nothing. Main thread.
void answerHotkey(App& app, QWindow* mainWindow, std::uint32_t id);

// Shows `window` (nothing when none), raises it and asks for the focus for it.
void bringForward(QWindow* window);

}  // namespace orvik
