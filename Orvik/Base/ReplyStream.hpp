#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Models/StreamEvent.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"
#include "Sending/StreamingReply.hpp"

namespace orvik {

// The reply that streams in now: which chat it goes to, its answer and reasoning so far and their times,
// the task that reads it and the inbox through which the provider's thread hands its events over. Owned by
// the send pipeline (`SendState.reply` in QML), so a view that follows the stream listens to it alone.
//
// Its fields change in two groups: stateChanged when a reply begins, opens or ends (isStreaming,
// streamingConvoID, streamStartedAt), textChanged when pieces arrive (streamingText, streamingThinking,
// answerStartedAt). Every change of a step is signalled once, when the step is done: a batch of events
// from the inbox costs one textChanged, however many pieces it held. Main thread only, except `sink`.
class ReplyStream final : public QObject {
  Q_OBJECT

  Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY stateChanged)
  // The chat's upper-case id, or empty while nothing streams.
  Q_PROPERTY(QString streamingConvoID READ streamingConvoIDForQml NOTIFY stateChanged)
  // When the provider's stream opened (a UTC date), or an invalid date.
  Q_PROPERTY(QDateTime streamStartedAt READ streamStartedAtForQml NOTIFY stateChanged)
  Q_PROPERTY(QString streamingText READ streamingTextForQml NOTIFY textChanged)
  Q_PROPERTY(QString streamingThinking READ streamingThinkingForQml NOTIFY textChanged)
  // When the first answer text arrived (a UTC date), or an invalid date.
  Q_PROPERTY(QDateTime answerStartedAt READ answerStartedAtForQml NOTIFY textChanged)

 public:
  // `answerHandler` is called after every answer event with the answer so far.
  explicit ReplyStream(QObject* parent = nullptr, std::function<void(const std::string&)> answerHandler = {});
  // Stops the running stream task.
  ~ReplyStream() override;

  ReplyStream(const ReplyStream&) = delete;
  ReplyStream& operator=(const ReplyStream&) = delete;

  bool isStreaming() const noexcept { return isStreaming_; }
  const std::optional<sundrelane::Uuid>& streamingConvoID() const noexcept { return streamingConvoID_; }
  const std::string& streamingText() const noexcept { return streamingText_; }
  const std::string& streamingThinking() const noexcept { return streamingThinking_; }
  const std::optional<sundrelane::Date>& streamStartedAt() const noexcept { return streamStartedAt_; }
  const std::optional<sundrelane::Date>& answerStartedAt() const noexcept { return answerStartedAt_; }

  // A reply into chat `convoID` begins: it streams, into that chat, with no answer yet. Stops the task of
  // any earlier reply and gives the stop of this one.
  std::stop_token begin(const sundrelane::Uuid& convoID);
  // The provider's stream opened at `openedAt`: the start is set, the reasoning and the answer's start
  // are cleared, and the pieces from now on are read into a fresh reply that puts masked details back
  // through `restore`. The inbox starts empty.
  void open(sundrelane::StreamingReply::Restore restore, sundrelane::Date openedAt);
  // Hands one event to the main thread; the first event of a batch wakes it to apply the batch (drain).
  // Any thread; safe after the stream ended or the ReplyStream went away (the event is then dropped).
  using Sink = std::function<void(const sundrelane::StreamEvent&)>;
  Sink sink();
  // Applies every event waiting in the inbox, then signals textChanged once.
  void drain();
  // Applies `events`, which arrived at `now`, in order, then signals textChanged once (when any came).
  // Events before `open` are dropped.
  void apply(const std::vector<sundrelane::StreamEvent>& events, sundrelane::Date now = sundrelane::currentDate());
  // Whole seconds the model thought: from the opening to the first answer text, or to `now` while none has
  // come; nothing without reasoning. The one count both the live reply and the stored thought show.
  std::optional<std::int64_t> thinkingSeconds(sundrelane::Date now) const;
  // The reply read since `open`, or none before it.
  const sundrelane::StreamingReply* reply() const noexcept { return reply_ ? &*reply_ : nullptr; }
  // The reply is over: every field cleared, the inbox dropped.
  void end();
  // Asks the running stream task to stop; its reply then ends as the stream returns.
  void stop();

  // Holds the signals of every step taken while it lives and gives each changed group's signal once when
  // it goes, so that a reader sees the steps as one change.
  class [[nodiscard]] Batch {
   public:
    explicit Batch(ReplyStream& stream) : stream_(stream) { ++stream_.batchDepth_; }
    ~Batch() {
      if (--stream_.batchDepth_ == 0) stream_.publish();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    ReplyStream& stream_;
  };

  Q_SIGNAL void stateChanged();
  Q_SIGNAL void textChanged();

 private:
  struct Inbox;
  QString streamingConvoIDForQml() const;
  QDateTime streamStartedAtForQml() const;
  QString streamingTextForQml() const;
  QString streamingThinkingForQml() const;
  QDateTime answerStartedAtForQml() const;
  void applyOne(const sundrelane::StreamEvent& event, sundrelane::Date now);
  // Signals the groups changed since the last signal, unless a Batch holds them.
  void publish();

  std::function<void(const std::string&)> answerHandler_;
  bool isStreaming_ = false;
  std::optional<sundrelane::Uuid> streamingConvoID_;
  std::string streamingText_;
  std::string streamingThinking_;
  std::optional<sundrelane::Date> streamStartedAt_;
  std::optional<sundrelane::Date> answerStartedAt_;
  std::optional<sundrelane::StreamingReply> reply_;
  std::shared_ptr<Inbox> inbox_;
  std::stop_source task_;
  bool stateDirty_ = false;
  bool textDirty_ = false;
  int batchDepth_ = 0;
};

}  // namespace orvik
