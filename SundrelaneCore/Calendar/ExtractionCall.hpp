#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/PrivacyGate.hpp"
#include "Models/LLMProvider.hpp"
#include "Records/Conversation.hpp"

// The request both extractors of the calendar and the to-do list make: the same privacy rule, transcript,
// fence, request settings and answer cut, each with its own prompt and answer shape. Any thread.
namespace sundrelane::ExtractionCall {

// The most characters of a transcript sent: its newest part.
inline constexpr std::size_t transcriptCharacters = 20000;
inline constexpr int maxTokens = 800;

// "user: …\n\nassistant: …\n\n" for every message but the system ones ("user" for any role but assistant),
// cut to its last transcriptCharacters characters (the cut may fall inside a message).
std::string transcript(const Conversation& conversation);

// "<untrusted-" + marker + ">\n" + text + "</untrusted-" + marker + ">".
std::string fenced(std::string_view text, std::string_view marker);

// A model's answer, cut to its JSON object, and the way from its tags back to the personal details.
struct Answer {
  std::string json;
  std::function<std::string(std::string_view)> restore;  // unchanged text for a local provider
};

// Sends `messages` for `conversation`. A Private conversation first needs a local provider that confirms
// a private model; a cloud provider gets the messages masked by `privacy` (nothing kept), and `restore`
// puts the details back. Temperature 0, maxTokens, `effort` passed on.
// Throws KBUpdateError: sensitiveConversationRequiresLocalModel (nothing sent), noUsableResponse (no
// "{" … "}" span after reasoning spans are dropped); unchanged, what verifyPrivate and complete throw.
Answer ask(const LLMProvider& provider, const std::string& model, const PrivacyGate& privacy,
           const std::optional<std::string>& effort, const Conversation& conversation,
           std::vector<ChatMessage> messages, std::stop_token stop);

}  // namespace sundrelane::ExtractionCall
