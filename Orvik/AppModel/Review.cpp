// The privacy review's outcome: the held message sent masked, as written or not at all, and every answer
// counted in the send ledger.
#include <QPointer>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

void AppModel::resolveReview(PendingSend pending, ReviewAction action) {
  // Taken by value: `pending` may be the held message itself, which the next line clears.
  setPendingReview(std::nullopt);
  // An answer to a review of something else sends nothing, and is recorded as what happened.
  if (action != ReviewAction::cancel && !reviewStillHolds(pending)) {
    recordSend(pending, ReviewAction::cancel);
    giveBack(pending.text, std::string(SendRules::reviewOutdatedSentence));
    return;
  }
  recordSend(pending, action);
  if (action == ReviewAction::cancel) return;
  sendReviewed(pending, action);
}

bool AppModel::reviewStillHolds(const PendingSend& pending) const {
  const Conversation* chat = selectedChat();
  return chat && chat->id == pending.chatID && chat->messages == pending.reviewedMessages &&
         models().providerKind() == pending.providerKind && models().currentModel() == pending.model;
}

void AppModel::giveBack(const std::string& text, std::string sentence) {
  setErrorMessage(std::move(sentence));
  setDraftToRestore(text);
}

void AppModel::resolveReview(const QString& pendingID, const QString& action) {
  const auto id = Uuid::parse(pendingID.toStdString());
  const auto answer = reviewActionFromRawValue(action.toStdString());
  // An answer for a review that is no longer open changes nothing.
  if (!id || !answer || !pendingReview_ || pendingReview_->id != *id) return;
  resolveReview(*pendingReview_, *answer);
}

QCoro::Task<> AppModel::sendReviewed(PendingSend pending, ReviewAction action) {
  QPointer<AppModel> self(this);
  QCoro::Task<std::optional<std::string>> reading = models().apiKey(pending.providerKind);
  std::optional<std::string> key;
  key = co_await reading;
  if (!self) co_return;
  // The answer holds only for what was reviewed, and one reply streams at a time.
  if (!reviewStillHolds(pending)) {
    giveBack(pending.text, std::string(SendRules::reviewOutdatedSentence));
    co_return;
  }
  if (sendBusy()) {
    giveBack(pending.text, std::string(SendRules::busySentence));
    co_return;
  }
  std::shared_ptr<LLMProvider> provider = models().makeProvider(pending.providerKind, key, pending.model);
  if (!provider) {
    giveBack(pending.text, missingKeySentence(pending.providerKind));
    co_return;
  }
  // What was reviewed is what goes: a document that arrived during the review waits for the next message.
  start(pending.text, Gated{std::move(provider), pending.model, pending.request}, action == ReviewAction::sendHidden,
        {}, pending.context);
}

void AppModel::recordSend(const PendingSend& pending, ReviewAction action) {
  const auto ledger = ledger_;
  if (!ledger) return;
  const LedgerEntry entry = ReviewOutcome::entry(currentDate(), models().providerKind(), action, pending.findings);
  [](QPointer<AppModel> self, std::shared_ptr<SendLedger> ledger, LedgerEntry entry) -> QCoro::Task<> {
    auto writing = onPool([ledger, entry] { ledger->record(entry); });
    // Not reported: the history read next shows what the ledger holds.
    co_await writing;
    if (!self) co_return;
    QCoro::Task<> refreshing = self->refreshSendHistory();
    co_await refreshing;
  }(QPointer<AppModel>(this), ledger, entry);
}

void AppModel::neverHide(const QString& term) { neverHide(term.toStdString()); }

void AppModel::neverHide(const std::string& term) {
  saveHideList(ReviewOutcome::neverHiding(hideList_, term));
  modifyPendingReview([&](PendingSend& pending) { pending.findings = ReviewOutcome::withoutTerm(pending.findings, term); });
}

QCoro::Task<JobResult<ReviewOutcome::Preview>> AppModel::previewHiding(std::string text) const {
  // The list as it is now; the gate (whose term matcher grows with the list) is made on the pool too.
  auto masking = onPool([list = hideList_, text = std::move(text)] {
    return ReviewOutcome::preview(SendRules::gate(list), text);
  });
  co_return co_await masking;
}

}  // namespace orvik
