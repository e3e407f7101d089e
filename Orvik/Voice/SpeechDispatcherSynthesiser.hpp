#pragma once

#include <memory>

#include "Base/Synthesiser.hpp"

namespace orvik {

// The Synthesiser of the running app: speech-dispatcher (libspeechd), with the output module the user set
// up for the desktop. The connection is opened when first needed and then kept, on a thread of its own
// that also says and cancels in the order asked; speech-dispatcher is started on demand when it is
// installed but not running. A service found unreachable is reported by the next say. Only one exists at a
// time (the library's notices carry no context). Main thread only.
std::unique_ptr<Synthesiser> makeSpeechDispatcherSynthesiser();

}  // namespace orvik
