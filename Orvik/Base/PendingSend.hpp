#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Guard/PIIFinding.hpp"
#include "Models/ChatMessage.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/Uuid.hpp"
#include "Retrieval/RetrievedContext.hpp"

namespace orvik {

// A message held back for the privacy review before a cloud send. Identity: `id`, fresh per held message.
//
// The review answers for exactly what was reviewed: besides the text it keeps the chat, the provider kind,
// the model and the chat's messages as they stood, so an answer given after any of them changed sends
// nothing, and the request as it was judged, which is what an answer sends.
struct PendingSend {
  sundrelane::Uuid id;
  std::string text;
  std::vector<sundrelane::PIIFinding> findings;           // the personal details found in `text`
  std::optional<sundrelane::RetrievedContext> context;    // Library excerpts picked before the review
  sundrelane::Uuid chatID;
  sundrelane::ProviderKind providerKind = sundrelane::ProviderKind::ollama;
  std::vector<sundrelane::ChatMessage> reviewedMessages;  // the chat's messages when the review began
  std::string model;                                      // the model the request goes to
  std::vector<sundrelane::ChatMessage> request;           // the whole request as the gate judged it

  bool operator==(const PendingSend&) const = default;
};

}  // namespace orvik
