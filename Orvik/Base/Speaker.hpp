#pragma once

#include <functional>
#include <string>

namespace orvik {

// Reads text aloud with the system's voices. Main thread only.
class Speaker {
 public:
  virtual ~Speaker() = default;

  // Starts reading `text`, cutting off whatever is being read. Returns false when the system's speech
  // service cannot be reached (nothing is read then).
  virtual bool speak(const std::string& text) = 0;
  // Stops reading; nothing when nothing is read.
  virtual void stop() = 0;

  // Called on the main thread when a text that `speak` started has been read to its end (not when it was
  // stopped or cut off by the next one).
  std::function<void()> onEnded;
};

// The words of a Markdown reply without its markup, one block per line: what a voice or a screen reader
// reads.
std::string speakable(const std::string& markdown);

}  // namespace orvik
