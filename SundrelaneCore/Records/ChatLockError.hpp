#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace sundrelane {

// Why a chat could not be locked or opened. `what()` is the sentence shown to the user unchanged; no
// sentence ever holds a password, a recovery code or a key.
class ChatLockError : public std::exception {
 public:
  enum class Case {
    weakPassword,         // the payload is the sentence of ChatLock::passwordProblem
    newerFormat,          // the payload is the record's version
    wrongPassword,
    wrongRecoveryPhrase,
    damaged,              // raised by the transcript store when a locked chat cannot be read
  };

  static ChatLockError weakPassword(std::string sentence);
  static ChatLockError newerFormat(std::int64_t version);
  static ChatLockError wrongPassword();
  static ChatLockError wrongRecoveryPhrase();
  static ChatLockError damaged();

  Case kind() const noexcept { return kind_; }
  std::int64_t version() const noexcept { return version_; }  // newerFormat only; 0 otherwise
  const char* what() const noexcept override { return sentence_.c_str(); }

  bool operator==(const ChatLockError& other) const noexcept {
    return kind_ == other.kind_ && version_ == other.version_ && sentence_ == other.sentence_;
  }

 private:
  ChatLockError(Case kind, std::string sentence, std::int64_t version = 0);

  Case kind_;
  std::string sentence_;
  std::int64_t version_;
};

}  // namespace sundrelane
