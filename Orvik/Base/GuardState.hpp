#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <string>
#include <vector>

#include "Base/AppContext.hpp"
#include "Base/BackgroundJob.hpp"
#include "Guard/HideList.hpp"
#include "Guard/HideListStore.hpp"
#include "Guard/LedgerEntry.hpp"
#include "Guard/SendLedger.hpp"
#include "Retrieval/OutboundPrivacy.hpp"
#include "Sending/ReviewOutcome.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What `list` would let a cloud model receive of `text`: the text masked as a cloud send masks it, with the
// swaps made. The gate (whose term matcher grows with the list) is made on the thread pool too.
QCoro::Task<JobResult<sundrelane::ReviewOutcome::Preview>> previewHiding(sundrelane::HideList list, std::string text);

// The outbound guard's own state: the hide list with its store, whether that list could not be read (cloud
// sends pause then), and the send ledger with the history read from it. The user edits it in Settings; the
// send pipeline, the Library and the other senders read it through their hosts, which the App implements
// from this object. A failure to save the list goes to the notices of its context. Made once by the App;
// main thread only.
class GuardState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The stored hide list could not be read or written over: cloud sends stay paused until it is saved.
  Q_PROPERTY(bool hideListFailed READ hideListFailed NOTIFY hideListFailedChanged)

 public:
  GuardState(AppContext context, QObject* parent);

  // The state the QML engine's singleton gives: the one the App exposed on that engine (expose).
  static GuardState* create(QQmlEngine* engine, QJSEngine*);
  static void expose(QQmlEngine& engine, GuardState& state);

  const sundrelane::HideList& hideList() const noexcept { return hideList_; }
  // Signals only a list that differs.
  void setHideList(sundrelane::HideList list);
  Q_SIGNAL void hideListChanged();

  bool hideListFailed() const noexcept { return hideListFailed_; }
  void setHideListFailed(bool failed);
  Q_SIGNAL void hideListFailedChanged();

  // The sealed hide-list file; none while storage is not open (then nothing is written).
  const std::shared_ptr<sundrelane::HideListStore>& hideStore() const noexcept { return hideStore_; }
  void setHideStore(std::shared_ptr<sundrelane::HideListStore> store) { hideStore_ = std::move(store); }

  // The sealed send ledger; none while storage is not open (then nothing is counted).
  const std::shared_ptr<sundrelane::SendLedger>& ledger() const noexcept { return ledger_; }
  void setLedger(std::shared_ptr<sundrelane::SendLedger> ledger);
  Q_SIGNAL void ledgerChanged();

  // The ledger's entries as last read, newest first.
  const std::vector<sundrelane::LedgerEntry>& sendHistory() const noexcept { return sendHistory_; }
  // Signals only a history that differs.
  void setSendHistory(std::vector<sundrelane::LedgerEntry> history);
  Q_SIGNAL void sendHistoryChanged();

  // Makes `list` the hide list at once and clears hideListFailed, then writes it to the hide-list store
  // (writes run one at a time, in the order asked). A failed write is an error notice; when the store kept an
  // unreadable or newer file rather than write over it, hideListFailed is set again.
  void saveHideList(sundrelane::HideList list);
  // Reloads sendHistory from the ledger, newest first; an unreadable ledger gives an empty history.
  // Nothing without a ledger.
  QCoro::Task<> refreshSendHistory();
  // Empties the ledger in the background (a failure is ignored), then reloads sendHistory. Nothing
  // without a ledger.
  void clearSendHistory();
  // Counts a review's answer in the ledger in the background (a failure is ignored), then reloads
  // sendHistory. Nothing without a ledger.
  void recordSend(sundrelane::LedgerEntry entry);

  // What may leave this computer in Library work: the hide list's names masked, nothing at all while the
  // hide list cannot be read.
  std::shared_ptr<const sundrelane::OutboundPrivacy> libraryPrivacy() const;
  // What a cloud model would receive of `text` under the hide list as it is now.
  QCoro::Task<JobResult<sundrelane::ReviewOutcome::Preview>> previewHiding(std::string text) const;

 private:
  AppContext context_;
  sundrelane::HideList hideList_;
  bool hideListFailed_ = false;
  std::shared_ptr<sundrelane::HideListStore> hideStore_;
  std::shared_ptr<sundrelane::SendLedger> ledger_;
  std::vector<sundrelane::LedgerEntry> sendHistory_;
};

}  // namespace orvik
