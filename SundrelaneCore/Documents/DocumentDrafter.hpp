#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Documents/DocumentDraft.hpp"
#include "Models/LLMProvider.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/OutboundPrivacy.hpp"

namespace sundrelane {

// Has a model write a titled Markdown document from a chat, its attached documents and the user's
// instruction. The chat and the documents go in as fenced outside text whose instructions are never
// followed; for a cloud model the personal details are masked first and put back into the answer. Reads
// the chat only and writes nothing.
//
// A value made for one call; `draft` blocks on the model, so call it off the UI thread. Any thread.
struct DocumentDrafter {
  std::shared_ptr<const LLMProvider> provider;
  std::string model;
  std::shared_ptr<const OutboundPrivacy> privacy;  // masks details before a call to a cloud provider
  std::optional<std::string> reasoningEffort;      // passed on unchanged

  // The most characters of the chat sent: its newest whole messages that fit.
  static constexpr std::size_t excerptCharacters = 16000;
  // The most characters of each attached document's text sent.
  static constexpr std::size_t documentCharacters = 8000;

  // The draft: its title ("Document" when the answer has none; empty when the answer's is blank) and its
  // body, trimmed. A Private chat first needs a local provider that confirms a private model.
  // Throws KBUpdateError: sensitiveConversationRequiresLocalModel (a Private chat and a cloud provider),
  // hideListUnreadable (a cloud provider while the hide list could not be read), both with nothing sent;
  // noUsableResponse (no JSON object, a title or body that is not text, no body or a blank one); and,
  // unchanged, what the provider's verifyPrivate and complete throw.
  DocumentDraft draft(const Conversation& conversation, std::string_view instruction, std::stop_token stop = {}) const;

  // The request's system and user messages under `marker`, before any masking: the chat's user and
  // assistant messages, newest first until the next would pass excerptCharacters, then put back in order,
  // and each attached document's first documentCharacters characters in a block of its own.
  static std::vector<ChatMessage> prompt(const Conversation& conversation, std::string_view instruction,
                                         std::string_view marker);

  // The draft in a model's answer, with `restore` applied to title and body and escaped line breaks ("\n"
  // written as two characters) turned into real ones when the body has no real one; nothing when the answer
  // holds no usable object.
  static std::optional<DocumentDraft> read(std::string_view answer,
                                           const std::function<std::string(std::string_view)>& restore);
};

}  // namespace sundrelane
