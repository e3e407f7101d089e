#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/PrivacyGate.hpp"
#include "Mail/EmailDraft.hpp"
#include "Models/LLMProvider.hpp"
#include "Records/Conversation.hpp"

namespace sundrelane {

// Has a model write a short e-mail from a chat and the user's instruction (who it is to and what it should
// say). The chat goes in as fenced outside text whose instructions are never followed; for a cloud model
// the personal details of both messages are masked first and put back into the answer.
//
// A value made for one call; `draft` blocks on the model, so call it off the UI thread. Any thread.
struct EmailDrafter {
  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  PrivacyGate privacy;
  std::optional<std::string> reasoningEffort;  // passed on unchanged

  // The most characters of the transcript sent, its newest part.
  static constexpr std::size_t transcriptCharacters = 16000;

  // The draft. A Private chat first needs a local provider that confirms a private model.
  // Throws KBUpdateError: sensitiveConversationRequiresLocalModel (a Private chat and a cloud provider;
  // nothing is sent), noUsableResponse (no JSON object with a body that is not blank); and, unchanged, what
  // the provider's verifyPrivate and complete throw.
  EmailDraft draft(const Conversation& conversation, std::string_view instruction, std::stop_token stop = {}) const;

  // The request's system and user messages under `marker`, before any masking.
  static std::vector<ChatMessage> prompt(const Conversation& conversation, std::string_view instruction,
                                         std::string_view marker);

  // The draft in a model's answer, with `restore` applied to subject and body; nothing when the answer
  // holds no usable object.
  static std::optional<EmailDraft> read(std::string_view answer,
                                        const std::function<std::string(std::string_view)>& restore);
};

}  // namespace sundrelane
