#pragma once

#include <exception>
#include <string>

namespace sundrelane {

// Why dictation could not start or stopped: one case per failure, each with the sentence the user reads
// (what()).
class DictationError : public std::exception {
 public:
  enum class Case {
    onDeviceUnavailable,          // no recognition model for the language on this computer; detail: the language
    failed,                       // the recogniser failed; detail: its message
    speechPermissionDenied,
    microphonePermissionDenied,
    recognizerUnavailable,
    noMicrophone,
    dictationDisabled,
  };

  // `detail` is the language for onDeviceUnavailable and the message for failed; the others ignore it.
  explicit DictationError(Case kind, std::string detail = {});

  // The case a recogniser's error message stands for: dictationDisabled when it says dictation (or the
  // system assistant) is disabled, else failed with the message as given.
  static DictationError classify(const std::string& message);

  Case kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  const char* what() const noexcept override { return sentence_.c_str(); }

  bool operator==(const DictationError& other) const noexcept {
    return kind_ == other.kind_ && detail_ == other.detail_;
  }

 private:
  Case kind_;
  std::string detail_;
  std::string sentence_;
};

}  // namespace sundrelane
