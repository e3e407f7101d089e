#pragma once

#include <optional>
#include <string>

#include "Voice/DictationError.hpp"

namespace sundrelane::DictationPolicy {

// The first reason recognition cannot start, in the order the user has to fix them, or none. `language` is
// the name shown when this computer cannot recognise the language.
std::optional<DictationError> problem(bool speechAuthorized, bool microphoneAllowed, bool onDeviceSupported,
                                      const std::string& language);

}  // namespace sundrelane::DictationPolicy
