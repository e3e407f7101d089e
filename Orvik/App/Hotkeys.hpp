#pragma once

#include <cstdint>

class QWindow;

namespace orvik {

class App;

// Answers a press of the system-wide hot key `id` (AppModel::globalHotkeyID or voiceHotkeyID).
// The global shortcut hides the application when it is active; otherwise it brings `mainWindow` forward
// (when there is one) and, with the action "dictate", raises the voice's dictationRequestToken. The voice
// shortcut with the voice surface "window" brings the window forward and raises voiceChatRequestToken. Any
// other id does nothing. Main thread.
void answerHotkey(App& app, QWindow* mainWindow, std::uint32_t id);

}  // namespace orvik
