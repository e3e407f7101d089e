#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "Models/LLMProvider.hpp"

namespace sundrelane {

// The one sentence a user sees for a failed model call: `error` as thrown by `provider`, for the model
// `modelName`, in a chat that had attached documents when `hasDocuments` (the last two only word the
// prompt-too-long advice). A Private-mode refusal gives its own sentence; an HTTP status the provider's
// name with what it means, quoting the server's own message (taken out of its JSON) for statuses that have
// no sentence of their own; a refused connection to the local server says it is not running; a connection
// lost mid-reply says so, and that what arrived is kept when `replyKept`; a reply that could not be read,
// and other network failures, get their own sentences; anything else is its own description. Pure; any
// thread.
std::string friendlyError(std::exception_ptr error, const LLMProvider& provider, std::string_view modelName,
                          bool hasDocuments, bool replyKept = false);

// The message a model server put in an error reply `body`: the "error" text, the "message" of an "error"
// object, or a top-level "message", in at most 200 characters; a body that is no JSON but plain text is
// that text with its runs of white space made single spaces. Empty for markup and for JSON without a
// message. Pure; any thread.
std::string serverMessage(std::string_view body);

}  // namespace sundrelane
