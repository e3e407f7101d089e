/*
 * Builds the errors of chat locking, each pairing a case with the sentence for the user. The
 * constructor is private, so new errors come from these factories; newerFormat alone passes a
 * version, and the others get the default 0.
 */
#include "Records/ChatLockError.hpp"

#include <utility>

namespace sundrelane {

ChatLockError::ChatLockError(Case kind, std::string sentence, std::int64_t version)
    : kind_(kind), sentence_(std::move(sentence)), version_(version) {}

// The caller supplies the sentence, which keeps the wording of the length rule in passwordProblem.
ChatLockError ChatLockError::weakPassword(std::string sentence) {
  return ChatLockError(Case::weakPassword, std::move(sentence));
}

ChatLockError ChatLockError::newerFormat(std::int64_t version) {
  return ChatLockError(Case::newerFormat, "This chat was locked by a newer version of Orvik.", version);
}

ChatLockError ChatLockError::wrongPassword() {
  return ChatLockError(Case::wrongPassword, "That password didn't open the chat.");
}

ChatLockError ChatLockError::wrongRecoveryPhrase() {
  return ChatLockError(Case::wrongRecoveryPhrase,
                       "That recovery code didn't open the chat. Check it for typing mistakes.");
}

ChatLockError ChatLockError::damaged() {
  return ChatLockError(Case::damaged, "The lock on this chat is damaged and can't be read.");
}

}  // namespace sundrelane
