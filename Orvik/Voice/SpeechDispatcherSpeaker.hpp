#pragma once

#include <memory>

#include "Base/Speaker.hpp"

namespace orvik {

// The Speaker of the running app: speech-dispatcher (libspeechd), which speaks with the voices and the
// output module the user set up for the desktop. The connection is opened on the first `speak` and then kept;
// speech-dispatcher is started on demand when it is installed but not running. Only one exists at a time
// (the library's end notice carries no context). Main thread only.
std::unique_ptr<Speaker> makeSpeechDispatcherSpeaker();

}  // namespace orvik
