/*
 * Turns the agent state's current run into the texts and flags the sheet shows, and passes button
 * presses back to the state. Signals from the state and the run are forwarded as this object's
 * own, and the getters work out their values afresh on each read. When the run is replaced, the
 * links move to the new one and everything drawn from a run is announced again. Without a state or
 * a run, getters give empty or false values and buttons do nothing.
 */
#include "AgentSheetView.hpp"

#include "Agent/AgentTexts.hpp"
#include "AppModel/QmlValue.hpp"

namespace orvik {

using namespace sundrelane;

AgentSheetView::AgentSheetView(QObject* parent) : QObject(parent) {}

void AgentSheetView::setModel(AgentState* state) {
  if (!state_.follow(state)) return;
  state_.on(&AgentState::shownChanged, this, &AgentSheetView::shownChanged);
  state_.on(&AgentState::modelNameChanged, this, &AgentSheetView::modelNameChanged);
  state_.on(&AgentState::agentRunChanged, this, &AgentSheetView::runReplaced);
  emit modelChanged();
  emit shownChanged();
  emit modelNameChanged();
  // The state may already have a run, for which no agentRunChanged will come, so it is picked up
  // here.
  runReplaced();
}

void AgentSheetView::runReplaced() {
  AgentRun* run = state_ ? state_->agentRun() : nullptr;
  // A replaced run can go on writing while its task winds down; with its links cut, those changes
  // no longer reach the sheet.
  for (const auto& connection : runLinks_) QObject::disconnect(connection);
  runLinks_.clear();
  followed_ = run;
  if (run) {
    runLinks_ = {
        connect(run, &AgentRun::phaseChanged, this, &AgentSheetView::phaseChanged),
        connect(run, &AgentRun::phaseChanged, this, &AgentSheetView::errorChanged),
        connect(run, &AgentRun::goalChanged, this, &AgentSheetView::goalChanged),
        connect(run, &AgentRun::planChanged, this, &AgentSheetView::planChanged),
        connect(run, &AgentRun::errorChanged, this, &AgentSheetView::errorChanged),
        connect(run, &AgentRun::resultsChanged, this, &AgentSheetView::resultsChanged),
    };
  }
  logRows_.show(run);
  // The notice was about a draft of the run shown before.
  setMailProblem({});
  emit runChanged();
  emit phaseChanged();
  emit goalChanged();
  emit planChanged();
  emit errorChanged();
  emit resultsChanged();
}

bool AgentSheetView::shown() const { return state_ && state_->shown(); }
AgentRun* AgentSheetView::run() const { return followed_.data(); }
QString AgentSheetView::phase() const { return followed_ ? qmlvalue::text(rawValue(followed_->phase())) : QString(); }

// planReady counts as going because the run is then still waiting for the go-ahead, which a stop
// has to answer.
bool AgentSheetView::going() const {
  if (!followed_) return false;
  const AgentPhase phase = followed_->phase();
  return phase == AgentPhase::planning || phase == AgentPhase::planReady || phase == AgentPhase::running;
}

bool AgentSheetView::over() const { return followed_ && isOver(followed_->phase()); }

QString AgentSheetView::goalLine() const {
  return followed_ ? qmlvalue::text(AgentTexts::goalLine(followed_->goal())) : QString();
}

bool AgentSheetView::canPlan() const { return followed_ && AgentTexts::canPlan(followed_->goal()); }

QString AgentSheetView::planningLine() const {
  return state_ ? qmlvalue::text(AgentTexts::planningLine(state_->modelName())) : QString();
}

QString AgentSheetView::workingLine() const {
  return state_ ? qmlvalue::text(AgentTexts::workingLine(state_->modelName())) : QString();
}

QStringList AgentSheetView::planLines() const {
  QStringList lines;
  if (!followed_) return lines;
  std::size_t number = 0;
  // The number goes up before use, so the first step is 1.
  for (const std::string& step : followed_->plan()) lines.append(qmlvalue::text(AgentTexts::planLine(++number, step)));
  return lines;
}

QString AgentSheetView::errorLine() const {
  // While the run is running its error stays hidden. AgentState::record sets the error before it
  // moves the phase, so the line appears with the phase change that follows.
  if (!followed_ || !followed_->error() || followed_->phase() == AgentPhase::running) return {};
  return qmlvalue::text(*followed_->error());
}

QList<AgentDraft> AgentSheetView::drafts() const {
  QList<AgentDraft> out;
  if (!followed_) return out;
  for (const EmailDraft& draft : followed_->emailDrafts())
    out.append({.title = qmlvalue::text(AgentTexts::draftTitle(draft.subject)), .body = qmlvalue::text(draft.body)});
  return out;
}

QString AgentSheetView::reviewLabel() const {
  if (!followed_ || followed_->wikiProposals().empty()) return {};
  std::size_t changes = 0;
  // The label counts single changes, not proposals: two proposals with 2 and 3 changes give 5.
  for (const WikiProposal& proposal : followed_->wikiProposals()) changes += proposal.proposal.changes.size();
  return qmlvalue::text(AgentTexts::reviewButton(changes));
}

void AgentSheetView::setGoal(const QString& goal) {
  // Once planning has started the goal is fixed, and later edits from the field are dropped.
  if (followed_ && followed_->phase() == AgentPhase::enterGoal) followed_->setGoal(goal.toStdString());
}

void AgentSheetView::makePlan() {
  if (state_ && canPlan()) state_->startAgentPlanning();
}

void AgentSheetView::runPlan() {
  if (state_) state_->runAgentPlan();
}

void AgentSheetView::answer(bool approved) {
  if (state_) state_->answerAgentApproval(approved);
}

void AgentSheetView::stopOrClose() {
  if (!state_) return;
  // Read before stopAgent, which can move the phase and so change the answer. A run that was going
  // is stopped and stays on view; otherwise the same press closes the sheet.
  const bool wasGoing = going();
  state_->stopAgent();
  if (!wasGoing) state_->setShown(false);
}

void AgentSheetView::close() {
  if (!state_) return;
  state_->stopAgent();
  state_->setShown(false);
}

void AgentSheetView::openDraft(int index) {
  if (!state_ || index < 0) return;
  // openAgentDraft also returns true when the index is past the last draft or the draft has no
  // link, so those cases clear the notice instead of blaming the mail program.
  const bool opened = state_->openAgentDraft(static_cast<std::size_t>(index));
  setMailProblem(opened ? QString() : qmlvalue::text(AgentTexts::noMailProgram));
}

void AgentSheetView::setMailProblem(const QString& problem) {
  if (problem == mailProblem_) return;
  mailProblem_ = problem;
  emit mailProblemChanged();
}

void AgentSheetView::copyDraft(int index) {
  // The sign is checked before the cast, since -1 would become a huge index; the upper bound is
  // checked by copyAgentDraft.
  if (state_ && index >= 0) state_->copyAgentDraft(static_cast<std::size_t>(index));
}

void AgentSheetView::review() {
  if (state_) state_->reviewAgentWikiChanges();
}

void AgentSheetView::addToChat() {
  if (state_) state_->addAgentAnswerToChat();
}

}  // namespace orvik
