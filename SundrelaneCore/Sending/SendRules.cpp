/*
 * Sets how much attached text a request may carry and assembles its messages. outgoing adds a new
 * message to the stored ones, while requestMessages expects it to be stored already; both use
 * attachmentBudget, so the same provider kind gives the same limit. cutOffAnswer works on the
 * reply side, on text that may stop anywhere.
 */
#include "Sending/SendRules.hpp"

#include <algorithm>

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

std::string cutOffAnswer(std::string_view answer) {
  bool inCode = false;
  for (std::size_t start = 0; start < answer.size();) {
    const std::size_t end = std::min(answer.find('\n', start), answer.size());
    const std::string_view line = answer.substr(start, end - start);
    const std::size_t indent = line.find_first_not_of(' ');
    // A fence may be indented by up to three spaces, and each one flips the state: "```\nx=1" has
    // one, so "\n```" is added below.
    if (indent != std::string_view::npos && indent < 4 && line.substr(indent).starts_with("```")) inCode = !inCode;
    start = end + 1;
  }
  std::string kept(answer);
  if (inCode) kept += answer.ends_with('\n') ? "```" : "\n```";
  return kept + "\n\n" + std::string(cutOffNotice);
}

PrivacyGate gate(const HideList& hideList) { return PrivacyGate(PIIDetector(hideList.findNames, hideList)); }

Outgoing outgoing(const Conversation& chat, std::string message, ProviderKind kind) {
  Outgoing out;
  out.plain = chat.messages;
  out.plain.push_back(ChatMessage{Role::user, std::move(message), std::nullopt, std::nullopt});
  // The new message must already be in `plain`, since this form is built from it.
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
