#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/HideList.hpp"
#include "Guard/PrivacyGate.hpp"
#include "Models/ChatMessage.hpp"
#include "Models/ProviderKind.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/RetrievalLimits.hpp"
#include "Retrieval/RetrievedContext.hpp"

// The rules a chat message follows on its way to a model that need nothing of the app: budgets, limits,
// the refusal sentences and the request's messages. Pure functions; any thread.
namespace sundrelane::SendRules {

// Characters of attached documents per request for the local model; also its digest budget.
inline constexpr std::size_t localAttachmentBudget = 24000;
// The documents' budget when the chat's provider kind is `kind`: the local one above, else 40,000.
std::size_t attachmentBudget(ProviderKind kind) noexcept;

// The bounds of the Library excerpts fetched for one chat message.
inline constexpr RetrievalLimits retrievalLimits{5, 14000, 5000, 3};

inline constexpr std::string_view busySentence =
    "Another chat is still answering. Wait for it to finish, or switch back and press Stop.";
// Said by the composer when a message is sent while its own chat is still answering: it is kept, not sent.
inline constexpr std::string_view stillAnsweringSentence =
    "Orvik is still answering. Send this when the reply ends, or press Stop.";
inline constexpr std::string_view hideListUnreadableSentence =
    "Your hide list couldn’t be read, so nothing is sent to cloud models. Open Settings → Privacy to reset it, or "
    "use a local model.";
inline constexpr std::string_view privateChatSentence =
    "This conversation is marked private, so it can only use a local model. Switch to Local (Ollama) or turn off "
    "Private.";
inline constexpr std::string_view noLibraryPagesNotice =
    "No matching pages in your Library, so this answer is not from your Library.";
// Said when a message would need the privacy review while another one waits for it.
inline constexpr std::string_view reviewOpenSentence =
    "Answer the privacy review that is open first. This message was not sent.";
// Said when the review is answered after its chat, provider or messages changed.
inline constexpr std::string_view reviewOutdatedSentence =
    "The chat or its model changed while the privacy review was open, so nothing was sent.";
// Stored as the answer when a model gave reasoning but no answer.
inline constexpr std::string_view reasoningOnlyAnswer = "The model gave no answer, only its reasoning.";
// Closes the answer kept while a reply still streams, so that after a crash the chat says it was cut off.
inline constexpr std::string_view cutOffNotice = "This reply was cut off: Orvik closed before it was complete.";

// `answer`, a reply that has not finished, as it is kept in case the app ends before it does: the text so
// far (with a code block left open closed, so the notice is not read as code), a blank line and
// cutOffNotice.
std::string cutOffAnswer(std::string_view answer);

// "Choose a model for " + the kind's display name + " first."
std::string noModelSentence(ProviderKind kind);

// The privacy gate over the current hide list: names looked for as the list says, street addresses
// exactly when names are.
PrivacyGate gate(const HideList& hideList);

// The two forms of a chat with one new user message: `plain` (stored messages and the new one, for
// Library retrieval) and `withDocuments` (the same with the attachments block, for the gate and the model).
struct Outgoing {
  std::vector<ChatMessage> plain;
  std::vector<ChatMessage> withDocuments;
  bool operator==(const Outgoing&) const = default;
};
Outgoing outgoing(const Conversation& chat, std::string message, ProviderKind kind);

// The messages of the request for a chat whose new message is already stored: its messages with the
// attachments block (the budget of `kind`), then the Library system message in front when `context` has one.
std::vector<ChatMessage> requestMessages(const Conversation& chat, ProviderKind kind,
                                         const std::optional<RetrievedContext>& context);

}  // namespace sundrelane::SendRules
