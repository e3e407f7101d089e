// The state of one agent run.
#include "AgentRun.hpp"

#include "AppModel/QmlValue.hpp"

namespace orvik {

using namespace sundrelane;

// A waiter from an earlier hold gets its no before the new promise takes the place of the old one.
QFuture<bool> OneShotAnswer::hold() {
  deliver(false);
  promise_ = std::make_unique<QPromise<bool>>();
  promise_->start();
  return promise_->future();
}

bool OneShotAnswer::deliver(bool answer) {
  if (!promise_) return false;
  // Cleared before the waiter can run, so an answer given while it resumes finds nothing held.
  const std::unique_ptr<QPromise<bool>> held = std::move(promise_);
  // The result has to go in before finish, because a finished promise takes no more results and
  // the waiter would have nothing to read.
  held->addResult(answer);
  held->finish();
  return true;
}

AgentRun::AgentRun(std::string goal, QObject* parent) : QObject(parent), goal_(std::move(goal)) {}

// The stop state is shared with every token handed out, so work that outlives the run still sees
// this request.
AgentRun::~AgentRun() { stop_.request_stop(); }

void AgentRun::setGoal(std::string goal) {
  if (goal == goal_) return;
  goal_ = std::move(goal);
  emit goalChanged();
}

void AgentRun::setPhase(AgentPhase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  emit phaseChanged();
}

void AgentRun::setPlan(std::vector<std::string> plan) {
  plan_ = std::move(plan);
  emit planChanged();
}

// The line is in the log before the signal goes out, because AgentLogRows counts the log again
// when it hears it.
void AgentRun::append(AgentLogEntry entry) {
  log_.push_back(AgentLogLine{Uuid::random(), entry.kind, std::move(entry.text)});
  emit logAppended();
}

void AgentRun::setPendingApproval(std::optional<std::string> sentence) {
  if (sentence == pendingApproval_) return;
  pendingApproval_ = std::move(sentence);
  emit pendingApprovalChanged();
}

void AgentRun::setFinalText(std::optional<std::string> text) {
  if (text == finalText_) return;
  finalText_ = std::move(text);
  emit finalTextChanged();
}

void AgentRun::setResults(std::vector<EmailDraft> drafts, std::vector<WikiProposal> proposals) {
  emailDrafts_ = std::move(drafts);
  wikiProposals_ = std::move(proposals);
  emit resultsChanged();
}

void AgentRun::setError(std::optional<std::string> sentence) {
  if (sentence == error_) return;
  error_ = std::move(sentence);
  emit errorChanged();
}

// Sends no signal, since neither value is a Qt property the sheet could be showing.
void AgentRun::bindTo(const Uuid& conversationID, bool isPrivate) {
  conversationID_ = conversationID;
  fromPrivateChat_ = isPrivate;
}

// The stop source is never renewed, so one stop request holds for the rest of the run's life.
std::stop_token AgentRun::startTask() {
  hasTask_ = true;
  return stop_.get_token();
}

QString AgentRun::goalForQml() const { return qmlvalue::text(goal_); }
QString AgentRun::phaseForQml() const { return qmlvalue::text(rawValue(phase_)); }

QStringList AgentRun::planForQml() const {
  QStringList out;
  for (const std::string& step : plan_) out.append(qmlvalue::text(step));
  return out;
}

// An absent sentence and an empty one both read as empty text here; asking() tells them apart.
QString AgentRun::pendingApprovalForQml() const { return qmlvalue::text(pendingApproval_.value_or("")); }
QString AgentRun::finalTextForQml() const { return qmlvalue::text(finalText_.value_or("")); }
QString AgentRun::errorForQml() const { return qmlvalue::text(error_.value_or("")); }

}  // namespace orvik
