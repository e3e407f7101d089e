/*
 * Checks what dictation needs, one condition after another, and returns the first failure as a
 * ready DictationError.
 */
#include "Voice/DictationPolicy.hpp"

namespace sundrelane::DictationPolicy {

std::optional<DictationError> problem(bool speechAuthorized, bool microphoneAllowed, bool onDeviceSupported,
                                      const std::string& language) {
  using enum DictationError::Case;
  // With both permissions refused, only the speech one is reported.
  if (!speechAuthorized) return DictationError(speechPermissionDenied);
  if (!microphoneAllowed) return DictationError(microphonePermissionDenied);
  if (!onDeviceSupported) return DictationError(onDeviceUnavailable, language);
  return std::nullopt;
}

}  // namespace sundrelane::DictationPolicy
