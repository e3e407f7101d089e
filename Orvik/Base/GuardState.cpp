#include "Base/GuardState.hpp"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>

#include "Base/StateSingleton.hpp"
#include "Guard/PIIDetector.hpp"
#include "Guard/PrivacyGate.hpp"
#include "Records/SealedFile.hpp"
#include "Retrieval/GatePrivacy.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The hide list's writes, one at a time in the order asked, so the newest list is always the one written
// last however fast the user types.
QThreadPool& hideListWrites() {
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool();
    made->setMaxThreadCount(1);
    return made;
  }();
  return *pool;
}

}  // namespace

QCoro::Task<JobResult<ReviewOutcome::Preview>> previewHiding(HideList list, std::string text) {
  auto masking = onPool([list = std::move(list), text = std::move(text)] {
    return ReviewOutcome::preview(SendRules::gate(list), text);
  });
  co_return co_await masking;
}

GuardState::GuardState(AppContext context, QObject* parent) : QObject(parent), context_(std::move(context)) {}

GuardState* GuardState::create(QQmlEngine* engine, QJSEngine*) { return stateOf<GuardState>(engine, "orvikGuardState"); }

void GuardState::expose(QQmlEngine& engine, GuardState& state) { exposeState(engine, "orvikGuardState", state); }

void GuardState::setHideList(HideList list) {
  if (list == hideList_) return;
  hideList_ = std::move(list);
  emit hideListChanged();
}

void GuardState::setHideListFailed(bool failed) {
  if (failed == hideListFailed_) return;
  hideListFailed_ = failed;
  emit hideListFailedChanged();
}

void GuardState::setLedger(std::shared_ptr<SendLedger> ledger) {
  ledger_ = std::move(ledger);
  emit ledgerChanged();
}

void GuardState::setSendHistory(std::vector<LedgerEntry> history) {
  if (history == sendHistory_) return;
  sendHistory_ = std::move(history);
  emit sendHistoryChanged();
}

void GuardState::saveHideList(HideList list) {
  setHideList(list);
  setHideListFailed(false);
  if (!hideStore_) return;
  [](QPointer<GuardState> self, std::shared_ptr<HideListStore> store, HideList list) -> QCoro::Task<> {
    auto writing = onPool(&hideListWrites(), [store, list = std::move(list)] { store->save(list); });
    const auto written = co_await writing;
    if (!self || written) co_return;
    const JobError& error = written.error();
    self->context_.report("Couldn’t save your hide list: " + error.sentence());
    // The store kept a file it could not read (or a newer one) rather than write over it: that file is still
    // the stored list, so cloud sends stay paused until it can be replaced.
    if (error.is<SealedFileError>() || error.is<HideListError>()) self->setHideListFailed(true);
  }(this, hideStore_, std::move(list));
}

QCoro::Task<> GuardState::refreshSendHistory() {
  if (!ledger_) co_return;
  QPointer<GuardState> self(this);
  auto reading = onPool([ledger = ledger_] {
    auto entries = ledger->entries();
    std::reverse(entries.begin(), entries.end());
    return entries;
  });
  auto read = co_await reading;
  // An unreadable ledger shows as an empty history; the ledger's own next write says what is wrong.
  if (self) self->setSendHistory(std::move(read).valueOrNothing().value_or(std::vector<LedgerEntry>{}));
}

void GuardState::clearSendHistory() {
  if (!ledger_) return;
  [](QPointer<GuardState> self, std::shared_ptr<SendLedger> ledger) -> QCoro::Task<> {
    auto clearing = onPool([ledger] { ledger->clear(); });
    // Not reported: the history read next shows what the ledger still holds.
    co_await clearing;
    if (self) co_await self->refreshSendHistory();
  }(this, ledger_);
}

void GuardState::recordSend(LedgerEntry entry) {
  if (!ledger_) return;
  [](QPointer<GuardState> self, std::shared_ptr<SendLedger> ledger, LedgerEntry entry) -> QCoro::Task<> {
    auto writing = onPool([ledger, entry] { ledger->record(entry); });
    // Not reported: the history read next shows what the ledger holds.
    co_await writing;
    if (self) co_await self->refreshSendHistory();
  }(this, ledger_, std::move(entry));
}

std::shared_ptr<const OutboundPrivacy> GuardState::libraryPrivacy() const {
  return std::make_shared<GatePrivacy>(PrivacyGate(PIIDetector(hideList_.findNames, hideList_)), !hideListFailed_);
}

QCoro::Task<JobResult<ReviewOutcome::Preview>> GuardState::previewHiding(std::string text) const {
  return orvik::previewHiding(hideList_, std::move(text));
}

}  // namespace orvik
