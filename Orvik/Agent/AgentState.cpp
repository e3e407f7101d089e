// The agent: opening a run, planning it, the user's go-ahead and approvals, stopping it, and handing its
// results on.
#include "AgentState.hpp"

#include <QCoroFuture>
#include <QJSEngine>
#include <QMetaObject>
#include <QPointer>
#include <QQmlEngine>

#include <future>

#include "Agent/AgentTexts.hpp"
#include "Base/Clipboard.hpp"
#include "Base/StateSingleton.hpp"
#include "AgentToolbox.hpp"
#include "Base/OutsideApps.hpp"
#include "AppModel/QmlValue.hpp"
#include "Mail/EmailDraft.hpp"
#include "Platform/Text.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The limits of every run; a Library search inside a step has its own.
const AgentLimits kLimits{};

// A yes or no the step loop's thread waits for while the main thread asks the user. Settled once: an
// answer dropped unasked (its run went away) is a no, so the loop is never left waiting.
struct PendingAnswer {
  std::promise<bool> promise;
  bool settled = false;
  void settle(bool answer) {
    if (settled) return;
    settled = true;
    promise.set_value(answer);
  }
  ~PendingAnswer() { settle(false); }
};

// Shows `sentence` in `run`'s approval box until the user (or Stop) answers, then hands the answer on.
QCoro::Task<> askApproval(std::shared_ptr<AgentRun> run, std::string sentence, std::shared_ptr<PendingAnswer> answer) {
  // A Stop that came while the question was on its way answers it without showing it.
  if (run->isStopRequested()) {
    answer->settle(false);
    co_return;
  }
  run->setPendingApproval(sentence);
  QFuture<bool> waiting = run->approval.hold();
  const bool approved = co_await waiting;
  run->setPendingApproval(std::nullopt);
  answer->settle(approved);
}

}  // namespace

AgentState::AgentState(AgentHost& host, QObject* parent) : QObject(parent), host_(host) {}

AgentState::~AgentState() {
  if (agentRun_) agentRun_->stopTask();
}

QString AgentState::modelNameForQml() const { return qmlvalue::text(modelName()); }

void AgentState::openAgent(const std::string& goal) {
  if (agentRun_ && !isOver(agentRun_->phase())) {
    setShown(true);
    return;
  }
  agentRun_ = std::make_shared<AgentRun>(goal);
  emit agentRunChanged();
  setShown(true);
  if (!Text::trimWhitespaceAndNewlines(goal).empty()) startAgentPlanning();
}

void AgentState::startAgentPlanning() {
  const std::shared_ptr<AgentRun> run = agentRun_;
  if (!run || run->phase() != AgentPhase::enterGoal || run->starting) return;
  if (!host_.selectedChat() || Text::trimWhitespaceAndNewlines(run->goal()).empty()) return;
  run->starting = true;
  checkThenPlan(run);
}

QCoro::Task<> AgentState::checkThenPlan(std::shared_ptr<AgentRun> run) {
  QPointer<AgentState> self(this);
  QCoro::Task<AgentHost::ModelChoice> making = host_.chatModel();
  auto [made, model] = co_await making;
  run->starting = false;
  // Closed, stopped or replaced while the key was read: nothing starts.
  if (!self || agentRun_ != run || run->phase() != AgentPhase::enterGoal) co_return;
  const std::optional<Conversation> chat = host_.selectedChat();
  const std::string goal = Text::trimWhitespaceAndNewlines(run->goal());
  if (!chat || goal.empty()) co_return;
  if (!made || model.empty()) {
    run->setError(std::string(AgentTexts::chooseModelFirst));
    co_return;
  }
  const bool local = made->isLocal();
  if (host_.hideListFailed() && !local) {
    host_.reportError(std::string(SendRules::hideListUnreadableSentence));
    run->setError(std::string(SendRules::hideListUnreadableSentence));
    co_return;
  }
  run->move(AgentPhaseTrigger::planningStarted);
  run->setError(std::nullopt);
  run->bindTo(chat->id, chat->sensitivity == Sensitivity::sensitive);
  auto runner = std::make_shared<AgentRunner>();
  runner->provider = std::move(made);
  runner->model = model;
  runner->privacy = host_.libraryPrivacy();
  runner->limits = kLimits;
  runner->reasoningEffort = local ? std::optional<std::string>("none") : std::nullopt;
  runner->describe = [](const std::exception_ptr& error) { return JobError(error).sentence(); };
  runAgent(run, std::move(runner), *chat, goal, run->startTask());
}

QCoro::Task<> AgentState::runAgent(std::shared_ptr<AgentRun> run, std::shared_ptr<AgentRunner> runner,
                                   Conversation conversation, std::string goal, std::stop_token stop) {
  QPointer<AgentState> self(this);
  // The private-mode check comes first inside the plan request.
  auto planning = onPool([runner, goal, conversation, stop] { return runner->plan(goal, conversation, stop); });
  JobResult<std::vector<std::string>> planned = co_await planning;
  if (!self) co_return;
  if (!planned) {
    run->setError(planned.error().sentence());
    run->move(AgentPhaseTrigger::planFailed);
    co_return;
  }
  const std::vector<std::string> plan = planned.value();
  run->setPlan(plan);
  run->move(AgentPhaseTrigger::planArrived);
  run->append({AgentLogKind::note, std::string(AgentLog::planReadyNote)});
  // A plan that arrives after Stop is shown, but there is nothing left to say yes to.
  if (run->isStopRequested()) co_return;
  QFuture<bool> waiting = run->goAhead.hold();
  const bool go = co_await waiting;
  if (!self) co_return;
  if (!go || run->isStopRequested()) {
    run->move(AgentPhaseTrigger::goAheadRefused);
    co_return;
  }
  run->move(AgentPhaseTrigger::goAhead);

  // The toolbox works for the run's chat and keeps its drafts and proposals with this run.
  auto toolbox = std::make_shared<AgentToolbox>(host_, conversation.id);
  toolbox->onResults = [run, box = toolbox.get()] { run->setResults(box->emailDrafts(), box->wikiProposals()); };
  AgentRun* target = run.get();  // alive until this task ends, which waits for the loop
  auto approve = [target, stop](const std::string& sentence) {
    auto answer = std::make_shared<PendingAnswer>();
    std::future<bool> answered = answer->promise.get_future();
    QMetaObject::invokeMethod(
        target, [target, sentence, answer] { askApproval(target->shared_from_this(), sentence, answer); },
        Qt::QueuedConnection);
    // A stop is a no even when the main thread no longer runs its events (the app is closing).
    while (answered.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      if (stop.stop_requested()) return false;
    return answered.get();
  };
  auto onEvent = [target, self](const AgentEvent& event) {
    QMetaObject::invokeMethod(
        target,
        [target, self, event] {
          if (self) record(event, *target);
        },
        Qt::QueuedConnection);
  };
  auto stepping = onPool([runner, goal, conversation, plan, toolbox, approve, onEvent, stop] {
    runner->run(goal, conversation, plan, *toolbox, approve, onEvent, stop);
  });
  co_await stepping;
  if (!self) co_return;
  run->move(AgentPhaseTrigger::runnerReturned);
}

void AgentState::record(const AgentEvent& event, AgentRun& run) {
  if (auto line = AgentLog::lineFor(event)) run.append(std::move(*line));
  if (const auto* problem = std::get_if<AgentEvents::Problem>(&event)) {
    run.setError(problem->text);
    run.move(AgentPhaseTrigger::endedEvent);
  } else if (const auto* finished = std::get_if<AgentEvents::Finished>(&event)) {
    run.setFinalText(finished->text);
    run.move(AgentPhaseTrigger::finishedEvent);
  } else if (std::holds_alternative<AgentEvents::Stopped>(event)) {
    run.move(AgentPhaseTrigger::endedEvent);
  }
}

void AgentState::runAgentPlan() {
  if (agentRun_) agentRun_->goAhead.deliver(true);
}

void AgentState::answerAgentApproval(bool approved) {
  if (agentRun_) agentRun_->approval.deliver(approved);
}

void AgentState::stopAgent() {
  const std::shared_ptr<AgentRun> run = agentRun_;
  if (!run) return;
  run->stopTask();
  run->goAhead.deliver(false);
  run->approval.deliver(false);
  run->move(AgentPhaseTrigger::stopRequested);
}

void AgentState::reviewAgentWikiChanges() {
  const std::shared_ptr<AgentRun> run = agentRun_;
  if (!run || run->wikiProposals().empty()) return;
  // A Library job at work or a review waiting is the user's too: it is never replaced.
  if (host_.libraryBusy()) {
    host_.reportError(std::string(AgentTexts::libraryBusy));
    return;
  }
  setShown(false);
  KBReview review;
  review.id = Uuid::random();
  review.conversationTitle = AgentTexts::reviewTitle(run->goal());
  review.groups = run->wikiProposals();
  review.isInstruction = true;
  review.isPrivate = run->fromPrivateChat();
  host_.openLibraryReview(std::move(review));
}

void AgentState::addAgentAnswerToChat() {
  const std::shared_ptr<AgentRun> run = agentRun_;
  if (!run || !run->finalText() || !run->conversationID()) return;
  if (!host_.addAnswerToChat(*run->conversationID(), *run->finalText())) return;
  setShown(false);
}

bool AgentState::openAgentDraft(std::size_t index) {
  if (!agentRun_ || index >= agentRun_->emailDrafts().size()) return true;
  const auto url = agentRun_->emailDrafts()[index].mailtoURL();
  if (!url) return true;
  return OutsideApps::openMailLink(*url, OutsideApps::XdgDirs::fromEnvironment(),
                                   [this](const std::string& link) { return host_.openUrl(link); });
}

void AgentState::copyAgentDraft(std::size_t index) {
  if (!agentRun_ || index >= agentRun_->emailDrafts().size()) return;
  const EmailDraft& draft = agentRun_->emailDrafts()[index];
  putOnClipboard(qmlvalue::text(AgentTexts::copiedDraft(draft.subject, draft.body)));
}

}  // namespace orvik
