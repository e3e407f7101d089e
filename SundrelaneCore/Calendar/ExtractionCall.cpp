/*
 * Builds the transcript and its fence, makes the one model request, and returns the JSON with a
 * function that undoes the masking. `ask` settles the privacy rule first, then masks the messages
 * unless the provider is local, and only then calls `complete`.
 */
#include "Calendar/ExtractionCall.hpp"

#include <memory>

#include "Platform/Text.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Retrieval/KBUpdateError.hpp"

namespace sundrelane::ExtractionCall {

std::string transcript(const Conversation& conversation) {
  std::string text;
  for (const ChatMessage& message : conversation.messages) {
    if (message.role == Role::system) continue;
    text += message.role == Role::assistant ? "assistant" : "user";
    text += ": ";
    text += message.content;
    text += "\n\n";
  }
  return Text::suffixCharacters(text, transcriptCharacters);
}

std::string fenced(std::string_view text, std::string_view marker) {
  std::string out = "<untrusted-";
  out += marker;
  out += ">\n";
  out += text;
  out += "</untrusted-";
  out += marker;
  out += ">";
  return out;
}

Answer ask(const LLMProvider& provider, const std::string& model, const PrivacyGate& privacy,
           const std::optional<std::string>& effort, const Conversation& conversation,
           std::vector<ChatMessage> messages, std::stop_token stop) {
  const bool local = provider.isLocal();
  if (conversation.sensitivity == Sensitivity::sensitive) {
    if (!local) throw KBUpdateError::sensitiveConversationRequiresLocalModel();
    // Runs before `complete`, so when it throws, the conversation has not been sent for an answer.
    provider.verifyPrivate(model, stop);
  }
  Answer answer;
  if (local) {
    answer.restore = [](std::string_view text) { return std::string(text); };
  } else {
    // `restore` is called after `ask` has returned, so it shares ownership of the redaction
    // result. The messages are copied out of it, not moved, which leaves the result whole for that
    // later call.
    auto masked = std::make_shared<RedactionResult>(privacy.redact(messages, {}));
    messages = masked->messages;
    answer.restore = [masked](std::string_view text) { return masked->restore(text); };
  }
  const std::string reply = provider.complete({model, std::move(messages), maxTokens, 0.0, effort}, stop);
  auto json = KBUpdateEngine::extractJSON(reply);
  if (!json) throw KBUpdateError::noUsableResponse();
  answer.json = std::move(*json);
  return answer;
}

}  // namespace sundrelane::ExtractionCall
