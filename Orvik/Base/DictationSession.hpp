#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include "Voice/DictationError.hpp"

namespace orvik {

// The one speech recogniser of the app, shared by every dictation feature: it listens to the microphone on
// this computer only (nothing goes over the network) and hands over what it hears. Main thread only.
class DictationSession {
 public:
  // The whole text heard in this session so far, after every result.
  using OnText = std::function<void(const std::string& heard)>;
  // Once per session, after it was torn down: nothing after its final result, else why it failed.
  using OnEnd = std::function<void(std::optional<sundrelane::DictationError> error)>;

  virtual ~DictationSession() = default;

  // Starts listening for `locale` (a BCP 47 name) and completes once recognition runs; throws
  // DictationError when permission, the language or the microphone is missing. While a session already
  // listens it completes at once and never calls the new callbacks. The callbacks come on the main thread.
  virtual QCoro::Task<> start(std::string locale, OnText onText, OnEnd onEnd) = 0;

  // Ends the audio of a listening session: its last words still reach onText, then onEnd comes. Nothing
  // while none listens.
  virtual void stop() = 0;
};

}  // namespace orvik
