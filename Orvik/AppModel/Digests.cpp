// Document digests before a local send: long attachments summarised by the local model first.
#include <QCoreApplication>
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "AppModel/AppModel.hpp"
#include "Documents/DocumentDigester.hpp"
#include "Platform/Text.hpp"
#include "Records/AttachmentContext.hpp"
#include "Sending/FriendlyError.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// One digest made off the main thread: its text, or its error.
struct DigestOutcome {
  std::string text;
  std::exception_ptr error;
};

}  // namespace

QCoro::Task<> AppModel::runDigestTask(Outgoing out, std::shared_ptr<LLMProvider> provider, std::string model,
                                      std::stop_token stop) {
  QPointer<AppModel> self(this);
  std::exception_ptr failure;
  try {
    QCoro::Task<> digesting =
        ensureDigests(out.chatID, provider, model, SendRules::localAttachmentBudget, DigestProgress::chat, stop);
    co_await digesting;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  setIsDigesting(false);
  // Whatever ends the detour, a message that is not sent again comes back to the composer.
  if (stop.stop_requested()) {
    setDraftToRestore(out.typed);
    co_return;
  }
  if (failure) {
    giveBack(out.typed, friendlyError(failure, *provider, model, true));
    co_return;
  }
  // Sent again as typed, so a per-message Library switch still applies.
  if (selectedID_ != out.chatID || !send(out.typed)) setDraftToRestore(out.typed);
}

QCoro::Task<> AppModel::ensureDigests(Uuid convoID, std::shared_ptr<LLMProvider> provider, std::string model,
                                      std::size_t budget, DigestProgress progress, std::stop_token stop) {
  if (!provider->isLocal()) co_return;
  const auto chatOf = [this, convoID]() -> Conversation* {
    const auto found = std::find_if(conversations_.begin(), conversations_.end(),
                                    [&](const Conversation& c) { return c.id == convoID; });
    return found == conversations_.end() ? nullptr : &*found;
  };
  const Conversation* chat = chatOf();
  if (!chat) co_return;
  const std::vector<Attachment> attachments = chat->attachments.value_or(std::vector<Attachment>{});
  if (!AttachmentContext::needsDigest(attachments, budget)) co_return;
  QPointer<AppModel> self(this);

  if (chat->sensitivity == Sensitivity::sensitive) {
    QFuture<std::exception_ptr> verifying = QtConcurrent::run([provider, model, stop]() -> std::exception_ptr {
      try {
        provider->verifyPrivate(model, stop);
        return nullptr;
      } catch (...) {
        return std::current_exception();
      }
    });
    std::exception_ptr refused;
    refused = co_await verifying;
    if (refused) std::rethrow_exception(refused);
    if (!self) co_return;
  }

  const std::size_t share = AttachmentContext::shareOf(budget, attachments.size());
  const DocumentDigester digester{provider, model, "none", 6000};
  // Each digest is stored on the chat as found by id now, so it lands in the right chat and attachment.
  const auto store = [this, &chatOf](const Uuid& attachmentID, const std::function<void(Attachment&)>& edit) {
    Conversation* current = chatOf();
    if (!current || !current->attachments) return;
    for (Attachment& attachment : *current->attachments)
      if (attachment.id == attachmentID) {
        modifyConversations([&](ConversationList&) { edit(attachment); });
        return;
      }
  };
  for (const Attachment& attachment : attachments) {
    if (!AttachmentContext::needsDigest(attachment, share)) continue;
    const auto report = [self, progress, name = attachment.name](const std::string& sentence) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [self, progress, line = name + ": " + sentence] {
            if (!self) return;
            if (progress == DigestProgress::chat) self->setDigestStatus(line);
            else self->setKbProgress(line);
          },
          Qt::QueuedConnection);
    };
    QFuture<DigestOutcome> digesting = QtConcurrent::run([digester, text = attachment.text, share, report, stop] {
      try {
        return DigestOutcome{digester.digest(text, share, report, stop), nullptr};
      } catch (...) {
        return DigestOutcome{{}, std::current_exception()};
      }
    });
    DigestOutcome outcome;
    outcome = co_await digesting;
    if (!self) co_return;
    if (outcome.error && stop.stop_requested()) std::rethrow_exception(outcome.error);
    // A failed or blank digest is not asked for again: the document is cut to its share instead.
    if (outcome.error || Text::trimWhitespaceAndNewlines(outcome.text).empty()) {
      store(attachment.id, [](Attachment& a) { a.digestFailed = true; });
      if (outcome.error) std::rethrow_exception(outcome.error);
      continue;
    }
    store(attachment.id, [&](Attachment& a) { a.digest = std::move(outcome.text); });
  }
  if (const Conversation* done = chatOf()) persist(*done);
}

}  // namespace orvik
