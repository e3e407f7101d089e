// Document digests before a local send: long attachments summarised by the local model first.
#include <QCoreApplication>
#include <QPointer>

#include "AppModel/AppModel.hpp"
#include "Documents/DocumentDigester.hpp"
#include "Platform/Text.hpp"
#include "Records/AttachmentContext.hpp"
#include "Sending/FriendlyError.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

QCoro::Task<> AppModel::runDigestTask(Outgoing out, std::shared_ptr<LLMProvider> provider, std::string model,
                                      std::stop_token stop) {
  QPointer<AppModel> self(this);
  auto digesting =
      settled(ensureDigests(out.chatID, provider, model, SendRules::localAttachmentBudget, {}, stop));
  const auto digested = co_await digesting;
  if (!self) co_return;
  setIsDigesting(false);
  // Whatever ends the detour, a message that is not sent again comes back to the composer.
  if (stop.stop_requested()) {
    setDraftToRestore(out.typed);
    co_return;
  }
  if (!digested) {
    giveBack(out.typed, friendlyError(digested.error().exception(), *provider, model, true));
    co_return;
  }
  // Sent again as typed, so a per-message Library switch still applies.
  if (selectedID_ != out.chatID || !send(out.typed)) setDraftToRestore(out.typed);
}

QCoro::Task<> AppModel::ensureDigests(Uuid convoID, std::shared_ptr<LLMProvider> provider, std::string model,
                                      std::size_t budget, DigestProgress progress, std::stop_token stop) {
  if (!provider->isLocal()) co_return;
  const auto chatOf = [this, convoID]() -> const Conversation* {
    const auto found = findConversation(convoID);
    return found == conversations().end() ? nullptr : &*found;
  };
  const Conversation* chat = chatOf();
  if (!chat) co_return;
  const std::vector<Attachment> attachments = chat->attachments.value_or(std::vector<Attachment>{});
  if (!AttachmentContext::needsDigest(attachments, budget)) co_return;
  QPointer<AppModel> self(this);

  if (chat->sensitivity == Sensitivity::sensitive) {
    auto verifying = onPool([provider, model, stop] { provider->verifyPrivate(model, stop); });
    const auto verified = co_await verifying;
    if (!verified) verified.error().rethrow();
    if (!self) co_return;
  }

  const std::size_t share = AttachmentContext::shareOf(budget, attachments.size());
  const DocumentDigester digester{provider, model, "none", 6000};
  // Each digest is stored on the chat as found by id now, so it lands in the right chat and attachment.
  const auto store = [this, &chatOf](const Uuid& attachmentID, const std::function<void(Attachment&)>& edit) {
    const Conversation* current = chatOf();
    if (!current || !current->attachments) return;
    const auto& held = *current->attachments;
    const auto found =
        std::find_if(held.begin(), held.end(), [&](const Attachment& attachment) { return attachment.id == attachmentID; });
    if (found == held.end()) return;
    const auto chat = static_cast<std::size_t>(current - conversations().data());
    const auto index = static_cast<std::size_t>(found - held.begin());
    modifyConversations([&](ConversationList& list) { edit((*list[chat].attachments)[index]); });
  };
  for (const Attachment& attachment : attachments) {
    if (!AttachmentContext::needsDigest(attachment, share)) continue;
    const auto report = [self, progress, name = attachment.name](const std::string& sentence) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, progress, line = name + ": " + sentence] {
            if (!self) return;
            if (!progress) self->setDigestStatus(line);
            else progress(line);
          },
          Qt::QueuedConnection);
    };
    auto digesting = onPool([digester, text = attachment.text, share, report, stop] {
      return digester.digest(text, share, report, stop);
    });
    auto digest = co_await digesting;
    if (!self) co_return;
    if (!digest && stop.stop_requested()) digest.error().rethrow();
    // A failed or blank digest is not asked for again: the document is cut to its share instead.
    if (!digest || Text::trimWhitespaceAndNewlines(digest.value()).empty()) {
      store(attachment.id, [](Attachment& a) { a.digestFailed = true; });
      if (!digest) digest.error().rethrow();
      continue;
    }
    store(attachment.id, [&](Attachment& a) { a.digest = std::move(digest).value(); });
  }
  if (const Conversation* done = chatOf()) persist(*done);
}

}  // namespace orvik
