// The hide list and the send history as the privacy settings edit and show them, and the opening of the
// settings window.
#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Guard/PIIDetector.hpp"
#include "Guard/PrivacyGate.hpp"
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

// Why a write failed, and whether the store kept a file it could not read (or a newer one) rather than
// write over it. Any thread.
struct HideListWrite {
  std::optional<std::string> failure;
  bool keptFile = false;
};

HideListWrite writeHideList(std::shared_ptr<HideListStore> store, HideList list) {
  try {
    store->save(list);
    return {};
  } catch (const SealedFileError& error) {
    return {std::string(error.what()), true};
  } catch (const HideListError& error) {
    return {std::string(error.what()), true};
  } catch (const std::exception& error) {
    return {std::string(error.what()), false};
  }
}

// The ledger's entries newest first; none when it cannot be read. Any thread.
std::vector<LedgerEntry> newestFirst(std::shared_ptr<SendLedger> ledger) {
  try {
    auto entries = ledger->entries();
    std::reverse(entries.begin(), entries.end());
    return entries;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

void AppModel::saveHideList(HideList list) {
  setHideList(list);
  setHideListFailed(false);
  if (!hideStore_) return;
  [](QPointer<AppModel> self, std::shared_ptr<HideListStore> store, HideList list) -> QCoro::Task<> {
    QFuture<HideListWrite> writing = QtConcurrent::run(&hideListWrites(), writeHideList, store, std::move(list));
    const HideListWrite written = co_await writing;
    if (!self || !written.failure) co_return;
    self->setErrorMessage("Couldn’t save your hide list: " + *written.failure);
    // The unreadable file is still the stored list, so cloud sends stay paused until it can be replaced.
    if (written.keptFile) self->setHideListFailed(true);
  }(this, hideStore_, std::move(list));
}

QCoro::Task<> AppModel::refreshSendHistory() {
  if (!ledger_) co_return;
  QPointer<AppModel> self(this);
  QFuture<std::vector<LedgerEntry>> reading = QtConcurrent::run(newestFirst, ledger_);
  std::vector<LedgerEntry> entries = co_await reading;
  if (self) self->setSendHistory(std::move(entries));
}

void AppModel::clearSendHistory() {
  if (!ledger_) return;
  [](QPointer<AppModel> self, std::shared_ptr<SendLedger> ledger) -> QCoro::Task<> {
    QFuture<void> clearing = QtConcurrent::run([ledger] {
      try {
        ledger->clear();
      } catch (const std::exception&) {
      }
    });
    co_await clearing;
    if (self) co_await self->refreshSendHistory();
  }(this, ledger_);
}

void AppModel::openSettings() {
  if (openSettingsHandler) openSettingsHandler();
}

}  // namespace orvik
