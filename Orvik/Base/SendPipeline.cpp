#include "Base/SendPipeline.hpp"

#include <utility>

namespace orvik {

using namespace sundrelane;

namespace {

// Stores `value` in `field` when it differs; true when it did.
template <class T>
bool assign(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace

SendPipeline::SendPipeline(QObject* parent) : QObject(parent) {}
SendPipeline::~SendPipeline() = default;

bool SendPipeline::send(const std::string&) { return false; }
void SendPipeline::stop() {}
WikiMode SendPipeline::currentWikiMode() const { return WikiMode::off; }

bool SendPipeline::isAnswering(const Uuid& chatID) const noexcept {
  return (reply_.isStreaming() && reply_.streamingConvoID() == chatID) ||
         (isRetrieving_ && retrievingConvoID_ == chatID) || waitingConvoID_ == chatID;
}

void SendPipeline::setWaitingConvoID(std::optional<Uuid> id) {
  if (!assign(waitingConvoID_, std::move(id))) return;
  emit waitingConvoIDChanged();
  emit sendUnderWayChanged();
}

void SendPipeline::setIsRetrieving(bool retrieving) {
  if (!assign(isRetrieving_, retrieving)) return;
  emit retrievalChanged();
  emit sendUnderWayChanged();
}

void SendPipeline::setRetrievingConvoID(std::optional<Uuid> id) {
  if (assign(retrievingConvoID_, std::move(id))) emit retrievalChanged();
}

void SendPipeline::setIsDigesting(bool digesting) {
  if (!assign(isDigesting_, digesting)) return;
  emit isDigestingChanged();
  emit sendUnderWayChanged();
}

void SendPipeline::setDigestStatus(std::string status) {
  if (assign(digestStatus_, std::move(status))) emit digestStatusChanged();
}

void SendPipeline::setThoughts(ThoughtMap thoughts) {
  if (assign(thoughts_, std::move(thoughts))) emit thoughtsChanged();
}

void SendPipeline::dropThoughts(const Uuid& id) {
  // The reasoning kept with the chat's answers is keyed by the chat's id text, "#" and the index.
  const std::string prefix = id.string();
  ThoughtMap kept = thoughts();
  std::erase_if(kept, [&](const auto& entry) { return entry.first.starts_with(prefix); });
  setThoughts(std::move(kept));
}

std::string SendPipeline::thoughtKey(const Uuid& convoID, std::size_t index) {
  return convoID.string() + "#" + std::to_string(index);
}

void SendPipeline::setDraftToRestore(std::optional<std::string> text) {
  if (assign(draftToRestore_, std::move(text))) emit draftToRestoreChanged();
}

void SendPipeline::setPendingReview(std::optional<PendingSend> pending) {
  if (assign(pendingReview_, std::move(pending))) emit pendingReviewChanged();
}

void SendPipeline::resolveReview(PendingSend, ReviewAction) { setPendingReview(std::nullopt); }

void SendPipeline::resolveReview(const QString& pendingID, const QString& action) {
  const auto id = Uuid::parse(pendingID.toStdString());
  const auto answer = reviewActionFromRawValue(action.toStdString());
  // An answer for a review that is no longer open changes nothing.
  if (!id || !answer || !pendingReview_ || pendingReview_->id != *id) return;
  resolveReview(*pendingReview_, *answer);
}

void SendPipeline::neverHide(const std::string&) {}

QCoro::Task<JobResult<ReviewOutcome::Preview>> SendPipeline::previewHiding(std::string text) const {
  co_return JobResult<ReviewOutcome::Preview>(ReviewOutcome::Preview{std::move(text), {}});
}

void SendPipeline::answerGrew(const std::string&) {}

QString SendPipeline::currentWikiModeForQml() const {
  const std::string_view raw = rawValue(currentWikiMode());
  return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

}  // namespace orvik
