#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace orvik {

// One recognition at a time from the microphone, on this computer only. Everything above the audio layer
// speaks to this, so the engine behind it can change without touching its callers. Main thread only.
class Recogniser {
 public:
  // What the recogniser heard so far in this recognition: the whole transcript of the current stretch of
  // speech, where it ends in seconds from the start of the audio, whether it is the last result, and the
  // recogniser's error message when it failed. Comes on the main thread; after a final result or an error
  // nothing more comes.
  struct Result {
    std::optional<std::string> text;
    double end = 0;
    bool final = false;
    std::optional<std::string> error;
  };
  using OnResult = std::function<void(Result)>;

  virtual ~Recogniser() = default;

  // Opens the microphone and begins recognising `locale` (a BCP 47 name); completes once audio flows.
  // Throws DictationError when the language has no model or the microphone cannot be opened.
  virtual QCoro::Task<> start(std::string locale, OnResult onResult) = 0;
  // Ends the audio: the recogniser finishes with what it has and sends a final result.
  virtual void finish() = 0;
  // Closes the microphone and drops the recognition at once; no result comes after it. Nothing when idle.
  virtual void cancel() = 0;
};

}  // namespace orvik
