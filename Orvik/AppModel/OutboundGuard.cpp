// The hide list and the send history as the privacy settings edit and show them, and the opening of the
// settings window.
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Guard/PIIDetector.hpp"
#include "Guard/PrivacyGate.hpp"
#include "Retrieval/GatePrivacy.hpp"
#include "Records/SealedFile.hpp"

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

void AppModel::saveHideList(HideList list) {
  setHideList(list);
  setHideListFailed(false);
  if (!hideStore_) return;
  [](QPointer<AppModel> self, std::shared_ptr<HideListStore> store, HideList list) -> QCoro::Task<> {
    auto writing = onPool(&hideListWrites(), [store, list = std::move(list)] { store->save(list); });
    const auto written = co_await writing;
    if (!self || written) co_return;
    const JobError& error = written.error();
    self->notices().report("Couldn’t save your hide list: " + error.sentence());
    // The store kept a file it could not read (or a newer one) rather than write over it: that file is still
    // the stored list, so cloud sends stay paused until it can be replaced.
    if (error.is<SealedFileError>() || error.is<HideListError>()) self->setHideListFailed(true);
  }(this, hideStore_, std::move(list));
}

QCoro::Task<> AppModel::refreshSendHistory() {
  if (!ledger_) co_return;
  QPointer<AppModel> self(this);
  auto reading = onPool([ledger = ledger_] {
    auto entries = ledger->entries();
    std::reverse(entries.begin(), entries.end());
    return entries;
  });
  auto read = co_await reading;
  // An unreadable ledger shows as an empty history; the ledger's own next write says what is wrong.
  if (self) self->setSendHistory(std::move(read).valueOrNothing().value_or(std::vector<LedgerEntry>{}));
}

void AppModel::clearSendHistory() {
  if (!ledger_) return;
  [](QPointer<AppModel> self, std::shared_ptr<SendLedger> ledger) -> QCoro::Task<> {
    auto clearing = onPool([ledger] { ledger->clear(); });
    // Not reported: the history read next shows what the ledger still holds.
    co_await clearing;
    if (self) co_await self->refreshSendHistory();
  }(this, ledger_);
}

void AppModel::openSettings(const std::string& pane) {
  if (openSettingsHandler) openSettingsHandler(pane);
}

std::shared_ptr<const OutboundPrivacy> AppModel::libraryPrivacy() const {
  return std::make_shared<GatePrivacy>(PrivacyGate(PIIDetector(hideList_.findNames, hideList_)), !hideListFailed_);
}

}  // namespace orvik
