#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "AppModel/Confirmations.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/PendingSend.hpp"
#include "Base/ReplyStream.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Sending/ReviewOutcome.hpp"

namespace orvik {

// What the rest of the app reads and asks of the chat's send pipeline: the reply streaming in, the steps a
// message is on its way through (waiting for its key, the Library search, the document digests), the
// message held for the privacy review, the answers' kept reasoning and the text handed back to the
// composer. The chat feature's send state implements the operations; the App hands it to the app model and
// the screens. This class on its own is the app without a send pipeline: nothing streams, nothing is held,
// sending takes nothing. Main thread only.
class SendPipeline : public QObject {
  Q_OBJECT

  // Whether a message is on its way to being gated and sent (sendUnderWay).
  Q_PROPERTY(bool sendUnderWay READ sendUnderWay NOTIFY sendUnderWayChanged)
  // How the open chat uses the Library, as its raw value.
  Q_PROPERTY(QString currentWikiMode READ currentWikiModeForQml NOTIFY currentWikiModeChanged)
  // The reply streaming in now: its chat, its text so far and its task.
  Q_PROPERTY(orvik::ReplyStream* reply READ replyForQml CONSTANT)

 public:
  using ThoughtMap = std::map<std::string, Thought>;
  using ReviewAction = sundrelane::ReviewAction;

  // No default: a QML engine would make one of its own.
  explicit SendPipeline(QObject* parent);
  ~SendPipeline() override;

  // -- Sending --

  // Takes a typed or spoken message into the pipeline and answers whether it was taken; nothing is taken
  // without a pipeline.
  virtual bool send(const std::string& text);
  Q_INVOKABLE bool send(const QString& text) { return send(text.toStdString()); }
  bool send(const char* text) { return send(std::string(text)); }
  // Stops what the send under way is doing; the message not yet answered comes back in draftToRestore.
  Q_INVOKABLE virtual void stop();
  // How the open chat uses the Library (off without one).
  virtual sundrelane::WikiMode currentWikiMode() const;
  Q_SIGNAL void currentWikiModeChanged();

  // Whether chat `chatID` is still answering its last message: its reply streams, or the Library search or
  // the key read of its send runs. A send from that chat is refused without a sentence meanwhile.
  bool isAnswering(const sundrelane::Uuid& chatID) const noexcept;
  // Whether a message is on its way to being gated and sent: its key or the local server is asked, the
  // Library is searched or its documents are digested. Attaching and choosing another model wait
  // meanwhile, so that what the user sees chosen and attached is what that message was sent with.
  bool sendUnderWay() const noexcept { return waitingConvoID_ || isRetrieving_ || isDigesting_; }
  // Signalled whenever the waiting chat, the Library search's flag or the digests' flag is assigned anew.
  Q_SIGNAL void sendUnderWayChanged();

  // -- The steps of a send --

  // The chat whose send waits for its API key or the local server's models.
  const std::optional<sundrelane::Uuid>& waitingConvoID() const noexcept { return waitingConvoID_; }
  void setWaitingConvoID(std::optional<sundrelane::Uuid> id);
  Q_SIGNAL void waitingConvoIDChanged();
  // The Library search of a send, and its chat (retrievalChanged).
  bool isRetrieving() const noexcept { return isRetrieving_; }
  const std::optional<sundrelane::Uuid>& retrievingConvoID() const noexcept { return retrievingConvoID_; }
  void setIsRetrieving(bool retrieving);
  void setRetrievingConvoID(std::optional<sundrelane::Uuid> id);
  Q_SIGNAL void retrievalChanged();
  // The document digests of a local send, and their progress line.
  bool isDigesting() const noexcept { return isDigesting_; }
  void setIsDigesting(bool digesting);
  Q_SIGNAL void isDigestingChanged();
  const std::string& digestStatus() const noexcept { return digestStatus_; }
  void setDigestStatus(std::string status);
  Q_SIGNAL void digestStatusChanged();

  // -- The reply --

  ReplyStream& reply() noexcept { return reply_; }
  const ReplyStream& reply() const noexcept { return reply_; }
  // The reasoning kept with the answers, by thoughtKey.
  const ThoughtMap& thoughts() const noexcept { return thoughts_; }
  void setThoughts(ThoughtMap thoughts);
  Q_SIGNAL void thoughtsChanged();
  // Drops the reasoning kept with the answers of chat `id`.
  void dropThoughts(const sundrelane::Uuid& id);
  // The key of an answer's thought: the chat's upper-case id, "#" and the message's index.
  static std::string thoughtKey(const sundrelane::Uuid& convoID, std::size_t index);

  // -- The composer's text handed back --

  // A taken message that did not go, for the composer to show again.
  const std::optional<std::string>& draftToRestore() const noexcept { return draftToRestore_; }
  void setDraftToRestore(std::optional<std::string> text);
  Q_SIGNAL void draftToRestoreChanged();

  // -- The privacy review --

  // The message held for the review before a cloud send.
  const std::optional<PendingSend>& pendingReview() const noexcept { return pendingReview_; }
  void setPendingReview(std::optional<PendingSend> pending);
  Q_SIGNAL void pendingReviewChanged();
  // Changes the held message in place (nothing happens when none is held): `edit` gets the PendingSend,
  // and one change is published when it returns, whether or not anything changed.
  template <class Edit>
  void modifyPendingReview(Edit&& edit) {
    if (!pendingReview_) return;
    std::forward<Edit>(edit)(*pendingReview_);
    emit pendingReviewChanged();
  }
  // Closes the review of `pending` with the user's answer; without a pipeline it only closes.
  virtual void resolveReview(PendingSend pending, ReviewAction action);
  // The same for the sheet: `pendingID` must be the held message's id, `action` a ReviewAction raw value.
  Q_INVOKABLE void resolveReview(const QString& pendingID, const QString& action);
  // Keeps `term` out of the hide list's masking from now on; nothing without a pipeline.
  virtual void neverHide(const std::string& term);
  Q_INVOKABLE void neverHide(const QString& term) { neverHide(term.toStdString()); }
  // `text` masked as one user message with the hide list as it is at the call, as it would leave the
  // machine; without a pipeline, the text as it is with no tags.
  virtual QCoro::Task<JobResult<sundrelane::ReviewOutcome::Preview>> previewHiding(std::string text) const;

 protected:
  // The answer of the streaming reply so far, after every piece of it.
  virtual void answerGrew(const std::string& answer);

 private:
  QString currentWikiModeForQml() const;
  ReplyStream* replyForQml() noexcept { return &reply_; }

  std::optional<sundrelane::Uuid> waitingConvoID_;
  bool isRetrieving_ = false;
  std::optional<sundrelane::Uuid> retrievingConvoID_;
  bool isDigesting_ = false;
  std::string digestStatus_;
  ThoughtMap thoughts_;
  std::optional<std::string> draftToRestore_;
  std::optional<PendingSend> pendingReview_;
  ReplyStream reply_{this, [this](const std::string& answer) { answerGrew(answer); }};
};

}  // namespace orvik
