#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace orvik {

// Listens for a short phrase (the wake phrase) rather than dictation: each result is the text it spotted,
// which the caller tests itself. Main thread only.
class KeyphraseSpotter {
 public:
  // `heard` is the text spotted, if any; `ended` says this listening ended (by itself or by an error).
  struct Result {
    std::optional<std::string> heard;
    bool ended = false;
    std::optional<std::string> error;
  };
  using OnResult = std::function<void(Result)>;

  virtual ~KeyphraseSpotter() = default;

  // Opens the microphone and begins listening for `locale`; completes once audio flows. Throws
  // DictationError when the language has no model or the microphone cannot be opened.
  virtual QCoro::Task<> start(std::string locale, OnResult onResult) = 0;
  // Closes the microphone and drops the listening at once; no result comes after it. Nothing when idle.
  virtual void cancel() = 0;
};

}  // namespace orvik
