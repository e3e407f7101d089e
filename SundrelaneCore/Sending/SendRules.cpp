#include "Sending/SendRules.hpp"

#include "Guard/PIIDetector.hpp"
#include "Records/AttachmentContext.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"

namespace sundrelane::SendRules {

std::size_t attachmentBudget(ProviderKind kind) noexcept {
  return kind == ProviderKind::ollama ? localAttachmentBudget : AttachmentContext::maxTotalCharacters;
}

std::string noModelSentence(ProviderKind kind) {
  return "Choose a model for " + std::string(displayName(kind)) + " first.";
}

PrivacyGate gate(const HideList& hideList) { return PrivacyGate(PIIDetector(hideList.findNames, hideList)); }

Outgoing outgoing(const Conversation& chat, std::string message, ProviderKind kind) {
  Outgoing out;
  out.plain = chat.messages;
  out.plain.push_back(ChatMessage{Role::user, std::move(message), std::nullopt, std::nullopt});
  out.withDocuments =
      AttachmentContext::augment(out.plain, AttachmentContext::listOf(chat.attachments), attachmentBudget(kind));
  return out;
}

std::vector<ChatMessage> requestMessages(const Conversation& chat, ProviderKind kind,
                                         const std::optional<RetrievedContext>& context) {
  return KnowledgeRetriever::augment(
      AttachmentContext::augment(chat.messages, AttachmentContext::listOf(chat.attachments), attachmentBudget(kind)),
      context);
}

}  // namespace sundrelane::SendRules
