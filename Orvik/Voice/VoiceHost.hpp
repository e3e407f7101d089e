#pragma once

#include <string>

namespace orvik {

class Preferences;

// What the voice reaches of the rest of the app: the settings it follows, the open chat its conversation
// talks in, the send pipeline, and the main window. The App gives one from the running app; a test gives
// its own. Main thread only.
class VoiceHost {
 public:
  VoiceHost() = default;
  VoiceHost(const VoiceHost&) = delete;
  VoiceHost& operator=(const VoiceHost&) = delete;
  virtual ~VoiceHost() = default;

  // The wake word's switch, what a wake hit starts and where a voice conversation shows.
  virtual Preferences& preferences() = 0;
  // Opens a new chat (reusing the first empty one that is not incognito) when `fresh` or when none is open.
  virtual void openChatForVoice(bool fresh) = 0;
  // Sends `text` as the user's message in the open chat, as the composer does; false when refused (the
  // pipeline has said why where it has a reason).
  virtual bool send(const std::string& text) = 0;
  // Whether the message last sent is still on its way: waiting, being reviewed, or being answered.
  virtual bool replying() const = 0;
  // The answer the voice card shows: the one streaming now, else the open chat's last answer; "" for none.
  virtual std::string shownReply() const = 0;
  // Brings the main window forward and gives it the focus.
  virtual void bringForward() = 0;
};

}  // namespace orvik
