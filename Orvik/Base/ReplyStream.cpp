#include "Base/ReplyStream.hpp"

#include <QCoreApplication>
#include <QPointer>

#include <mutex>
#include <utility>

#include "AppModel/QmlValue.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Stores `value` and notes a change when it differs.
template <class T>
void change(T& field, T value, bool& dirty) {
  if (field == value) return;
  field = std::move(value);
  dirty = true;
}

}  // namespace

// Events handed from the provider's thread to the main thread. The provider's thread wakes the main
// thread only when the inbox was empty, so a fast stream costs one wake per batch, not one per piece.
struct ReplyStream::Inbox {
  std::mutex mutex;
  std::vector<StreamEvent> events;

  // Adds one event; true when the reader must be woken for it.
  bool push(const StreamEvent& event) {
    std::lock_guard lock(mutex);
    events.push_back(event);
    return events.size() == 1;
  }
  std::vector<StreamEvent> take() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
};

ReplyStream::ReplyStream(QObject* parent, std::function<void(const std::string&)> answerHandler)
    : QObject(parent), answerHandler_(std::move(answerHandler)) {}

ReplyStream::~ReplyStream() { task_.request_stop(); }

std::stop_token ReplyStream::begin(const Uuid& convoID) {
  task_.request_stop();
  task_ = std::stop_source();
  change(isStreaming_, true, stateDirty_);
  change(streamingConvoID_, std::optional(convoID), stateDirty_);
  change(streamingText_, std::string(), textDirty_);
  publish();
  return task_.get_token();
}

void ReplyStream::open(StreamingReply::Restore restore, Date openedAt) {
  reply_.emplace(restore, openedAt);
  inbox_ = std::make_shared<Inbox>();
  change(streamStartedAt_, std::optional(openedAt), stateDirty_);
  change(answerStartedAt_, std::optional<Date>(), textDirty_);
  change(streamingThinking_, std::string(), textDirty_);
  publish();
}

ReplyStream::Sink ReplyStream::sink() {
  return [self = QPointer<ReplyStream>(this), inbox = inbox_](const StreamEvent& event) {
    if (!inbox || !inbox->push(event)) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, inbox] {
          // A wake for an inbox the stream no longer reads (it ended, or a later reply opened) is dropped.
          if (self && self->inbox_ == inbox) self->drain();
        },
        Qt::QueuedConnection);
  };
}

void ReplyStream::drain() {
  if (inbox_) apply(inbox_->take());
}

void ReplyStream::apply(const std::vector<StreamEvent>& events, Date now) {
  if (!reply_) return;
  for (const StreamEvent& event : events) applyOne(event, now);
  publish();
}

std::optional<std::int64_t> ReplyStream::thinkingSeconds(Date now) const {
  return reply_ ? reply_->thinkingSeconds(now) : std::nullopt;
}

void ReplyStream::applyOne(const StreamEvent& event, Date now) {
  // The fields are brought up to date from where the text changed, never copied whole.
  const StreamingReply::Change change = reply_->add(event, now);
  textDirty_ = true;
  if (change.reasoning) {
    StreamingReply::catchUp(streamingThinking_, reply_->reasoning(), change.from);
    return;
  }
  if (change.firstAnswer) answerStartedAt_ = reply_->answeredAt();
  StreamingReply::catchUp(streamingText_, reply_->answer(), change.from);
  if (answerHandler_) answerHandler_(streamingText_);
}

void ReplyStream::end() {
  change(isStreaming_, false, stateDirty_);
  change(streamingConvoID_, std::optional<Uuid>(), stateDirty_);
  change(streamStartedAt_, std::optional<Date>(), stateDirty_);
  change(streamingText_, std::string(), textDirty_);
  change(streamingThinking_, std::string(), textDirty_);
  change(answerStartedAt_, std::optional<Date>(), textDirty_);
  reply_.reset();
  inbox_.reset();
  publish();
}

void ReplyStream::stop() {
  task_.request_stop();
  task_ = std::stop_source();
}

void ReplyStream::publish() {
  if (batchDepth_ > 0) return;
  // The state first: a reader of the text may ask whether the text still belongs to a reply.
  if (std::exchange(stateDirty_, false)) emit stateChanged();
  if (std::exchange(textDirty_, false)) emit textChanged();
}

QString ReplyStream::streamingConvoIDForQml() const { return toQml(streamingConvoID_).toString(); }
QDateTime ReplyStream::streamStartedAtForQml() const { return toQml(streamStartedAt_).toDateTime(); }
QString ReplyStream::streamingTextForQml() const { return qmlvalue::text(streamingText_); }
QString ReplyStream::streamingThinkingForQml() const { return qmlvalue::text(streamingThinking_); }
QDateTime ReplyStream::answerStartedAtForQml() const { return toQml(answerStartedAt_).toDateTime(); }

}  // namespace orvik
