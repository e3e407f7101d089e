#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "Models/LLMProvider.hpp"

namespace sundrelane {

// The one sentence a user sees for a failed model call: `error` as thrown by `provider`, for the model
// `modelName`, in a chat that had attached documents when `hasDocuments` (the last two only word the
// prompt-too-long advice). A Private-mode refusal gives its own sentence; an HTTP status the provider's
// name with what it means; a refused connection to the local server says it is not running; other
// network failures start with "Network problem: "; anything else is its own description. Pure; any thread.
std::string friendlyError(std::exception_ptr error, const LLMProvider& provider, std::string_view modelName,
                          bool hasDocuments);

}  // namespace sundrelane
