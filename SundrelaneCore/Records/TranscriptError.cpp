/*
 * Gives each kind of refusal a fixed sentence; being literals, the texts outlive the error object.
 */
#include "Records/TranscriptError.hpp"

namespace sundrelane {

const char* TranscriptError::what() const noexcept {
  switch (kind_) {
    case Case::newerFormat:
      return "the conversation was saved by a newer version of Orvik";
    case Case::locked:
      return "the conversation is locked";
    case Case::wouldOverwriteLockedChat:
      return "the conversation is locked and can't be saved as an open one";
  }
  // Reached only when `kind_` holds no named case.
  return "the conversation file can't be used";
}

}  // namespace sundrelane
