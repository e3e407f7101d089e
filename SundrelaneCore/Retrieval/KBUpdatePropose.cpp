/*
 * Runs a proposal from the conversation to validated edits. proposeOnce checks the privacy rules,
 * reads the section's pages, lets the selector choose among them, builds the prompts, asks the
 * model and passes the answer to the engine's validate. The sensitivity and hide list checks come
 * first because the selector is handed the conversation too. propose wraps this and starts over
 * once, with smaller limits, when the provider reports that the prompt was too long.
 */
#include <algorithm>

#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/Text.hpp"
#include "Platform/UntrustedMarker.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Retrieval/KBUpdateError.hpp"

namespace sundrelane {

namespace {

constexpr int answerTokens = 4096;

constexpr std::string_view insistingRetry =
    "Your answer had no usable edits. The user pressed Save, so something here is worth keeping. Propose at least "
    "one edit now, following the same rules, as the JSON object only.";

// The readable pages of the section, in the order of its list.
std::vector<SectionPage> readablePages(const KnowledgeBase& kb) {
  std::vector<SectionPage> pages;
  for (const PageID& id : kb.list()) {
    try {
      pages.push_back({id, kb.read(id)});
    } catch (const KBError&) {
      // A page outside the section, behind a link, unreadable or not text is left out.
    }
  }
  return pages;
}

// The evidence text: every spoken message whole, then the start of each attached document's text.
std::string conversationText(const Conversation& conversation, std::size_t attachmentCharacters) {
  std::vector<std::string> parts;
  for (const ChatMessage& message : conversation.messages)
    if (message.role != Role::system) parts.push_back(message.content);
  if (conversation.attachments)
    for (const Attachment& attachment : *conversation.attachments)
      parts.push_back(Text::prefixCharacters(attachment.text, attachmentCharacters));
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "\n\n" : "") + parts[i];
  return text;
}

KBUpdateProposal proposeOnce(const KBUpdateEngine& engine, const Conversation& conversation,
                             const KnowledgeBase& kb, std::stop_token stop) {
  const KBUpdateLimits& limits = engine.limits;
  const bool local = engine.provider->isLocal();
  if (conversation.sensitivity == Sensitivity::sensitive) {
    if (!local) throw KBUpdateError::sensitiveConversationRequiresLocalModel();
    // Being local is not enough for a sensitive conversation. No result is looked at here, so a
    // refusal has to arrive as an exception.
    engine.provider->verifyPrivate(engine.model, stop);
  }
  // Applies to every provider that is not local, whatever piiPolicy says.
  if (!local && !engine.privacy->hideListReadable()) throw KBUpdateError::hideListUnreadable();

  const std::vector<SectionPage> pages = readablePages(kb);
  const std::vector<PageID> chosen = engine.selector->select(conversation, pages, limits.maxPagesShown, stop);

  // Whole pages cost their length, longer ones the excerpt; a page that does not fit is skipped, so a
  // later, smaller one may still fit.
  std::vector<SectionPage> shown;
  // Each set lies within the next: `rewritable` in `appendable`, and that in `existingAll`, which
  // holds all pages read, shown or not.
  std::set<PageID> appendable, rewritable, existingAll;
  for (const SectionPage& page : pages) existingAll.insert(page.id);
  std::size_t remaining = limits.maxTotalPageCharacters;
  for (const PageID& id : chosen) {
    const auto found = std::find_if(pages.begin(), pages.end(), [&](const SectionPage& page) { return page.id == id; });
    // Drops ids that are not among the pages read, and repeats of a page already shown, which
    // would otherwise be charged and printed twice.
    if (found == pages.end() || appendable.contains(id)) continue;
    const std::size_t length = Text::characterCount(found->page.body);
    const std::size_t cost = std::min(length, limits.maxPageCharactersShown);
    // With 10000 in total and 4000 per page, bodies of 9000, 5000, 3000 and 2000 cost 4000, 4000,
    // 3000 and 2000: the third exceeds the 2000 left and is skipped, and the fourth fits exactly.
    if (cost > remaining) continue;
    remaining -= cost;
    shown.push_back(*found);
    appendable.insert(id);
    // A rewrite replaces the whole body, so it is allowed only where the model saw all of it;
    // otherwise the part cut from the excerpt would be lost.
    if (limits.allowRewrite && length <= limits.maxPageCharactersShown) rewritable.insert(id);
  }

  const std::string nonce = UntrustedMarker::make();
  std::vector<ChatMessage> messages = {
      {Role::system, engine.systemPrompt(nonce), std::nullopt, std::nullopt},
      {Role::user, engine.userPrompt(conversation, shown, nonce), std::nullopt, std::nullopt}};
  // Leaves text as it is; replaced only when redact has masked the messages and the answer needs
  // the matching way back.
  KBUpdateEngine::Restore restore = [](std::string_view text) { return std::string(text); };
  if (!local) {
    if (engine.piiPolicy == PIIPolicy::redact) {
      OutboundPrivacy::Masked masked = engine.privacy->redact(messages);
      messages = std::move(masked.messages);
      restore = std::move(masked.restore);
    } else if (engine.piiPolicy == PIIPolicy::block) {
      if (std::vector<PIIFinding> found = engine.privacy->findingsIn(messages); !found.empty())
        throw KBUpdateError::personalDataFound(std::move(found));
    }
  }

  // Takes the messages by value, so the first call leaves `messages` intact for the second.
  const auto ask = [&](std::vector<ChatMessage> sent) {
    return engine.provider->complete({engine.model, std::move(sent), answerTokens, 0.0, engine.reasoningEffort}, stop);
  };
  // Taken from the conversation, not from `messages`, whose text may be masked by now.
  const std::string evidence = conversationText(conversation, limits.maxAttachmentCharacters);
  const auto validate = [&](const std::string& answer) {
    return engine.validate(answer, kb, appendable, rewritable, existingAll, restore, evidence);
  };

  const std::string first = ask(messages);
  if (!engine.insistOnSaving) return validate(first);
  try {
    KBUpdateProposal proposal = validate(first);
    // An answer whose edits were all rejected still counts as an answer; only one with neither
    // changes nor rejections is asked for again.
    if (!proposal.changes.empty() || !proposal.rejected.empty()) return proposal;
  } catch (const KBUpdateError& error) {
    if (error.kind() != KBUpdateError::Case::noUsableResponse) throw;
  }
  // The first answer is not sent back, only this further request. The second result is final: an
  // empty proposal is returned and an error goes to the caller.
  messages.push_back({Role::user, std::string(insistingRetry), std::nullopt, std::nullopt});
  return validate(ask(std::move(messages)));
}

}  // namespace

KBUpdateProposal KBUpdateEngine::propose(const Conversation& conversation, const KnowledgeBase& kb,
                                         std::stop_token stop) const {
  try {
    return proposeOnce(*this, conversation, kb, stop);
  } catch (const ProviderError& error) {
    if (error.kind() != ProviderError::Case::promptTooLong) throw;
  }
  // Works on a copy, since propose is const and the smaller limits are for this attempt only.
  // Pages are read and chosen again, and a second promptTooLong goes to the caller.
  KBUpdateEngine smaller = *this;
  smaller.limits = limits.fittedAfterPromptTooLong();
  return proposeOnce(smaller, conversation, kb, stop);
}

}  // namespace sundrelane
