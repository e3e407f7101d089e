#pragma once

#include <QFuture>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Agent/AgentRunState.hpp"
#include "Base/KBReview.hpp"
#include "Mail/EmailDrafter.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// One line of an agent run's log.
struct AgentLogLine {
  sundrelane::Uuid id;  // fresh for every line
  sundrelane::AgentLogKind kind = sundrelane::AgentLogKind::note;
  std::string text;  // shown as written
};

// An answer the run waits for once: the go-ahead or one approval. Whoever delivers it clears it, so a
// second delivery finds nothing. Main thread only.
class OneShotAnswer {
 public:
  OneShotAnswer() = default;
  OneShotAnswer(const OneShotAnswer&) = delete;
  OneShotAnswer& operator=(const OneShotAnswer&) = delete;
  // An answer still held is given as no, so nobody waits for ever.
  ~OneShotAnswer() { deliver(false); }

  // Starts waiting and gives what will be delivered; a wait held before is answered no first.
  QFuture<bool> hold();
  bool isHeld() const noexcept { return promise_ != nullptr; }
  // Delivers `answer` to the held wait and clears it; false (and nothing else) when none is held.
  bool deliver(bool answer);

 private:
  std::unique_ptr<QPromise<bool>> promise_;
};

// The observable state of one agent run: its goal, phase, plan, log, the approval it waits for, its final
// answer, the e-mail drafts and Library proposals its approved steps made, and the sentence of its last
// failure. The agent state's operations drive it; the agent sheet shows it and writes only its goal.
// It belongs to the chat it was planned from, so its results never reach another chat or run.
//
// Shared by the agent state and the run's task, which keeps writing to it after a newer run replaced it.
// Main thread only.
class AgentRun final : public QObject, public std::enable_shared_from_this<AgentRun> {
  Q_OBJECT
  QML_ANONYMOUS

  Q_PROPERTY(QString goal READ goalForQml WRITE setGoalFromQml NOTIFY goalChanged)
  // The phase's raw value ("enterGoal", "planning", "planReady", "running", "finished", "stopped").
  Q_PROPERTY(QString phase READ phaseForQml NOTIFY phaseChanged)
  Q_PROPERTY(QStringList plan READ planForQml NOTIFY planChanged)
  // Whether a step waits for approval, and its approval sentence (empty while none waits).
  Q_PROPERTY(bool asking READ asking NOTIFY pendingApprovalChanged)
  Q_PROPERTY(QString pendingApproval READ pendingApprovalForQml NOTIFY pendingApprovalChanged)
  // Whether the run has a final answer, and the answer (empty without one).
  Q_PROPERTY(bool answered READ answered NOTIFY finalTextChanged)
  Q_PROPERTY(QString finalText READ finalTextForQml NOTIFY finalTextChanged)
  // Whether the run failed, and the sentence of the last failure (empty without one).
  Q_PROPERTY(bool failed READ failed NOTIFY errorChanged)
  Q_PROPERTY(QString error READ errorForQml NOTIFY errorChanged)

 public:
  explicit AgentRun(std::string goal, QObject* parent = nullptr);
  ~AgentRun() override;

  const std::string& goal() const noexcept { return goal_; }
  void setGoal(std::string goal);
  sundrelane::AgentPhase phase() const noexcept { return phase_; }
  void setPhase(sundrelane::AgentPhase phase);
  // Moves the phase as the phase table says for `trigger`.
  void move(sundrelane::AgentPhaseTrigger trigger) { setPhase(sundrelane::nextPhase(phase_, trigger)); }
  const std::vector<std::string>& plan() const noexcept { return plan_; }
  void setPlan(std::vector<std::string> plan);
  const std::vector<AgentLogLine>& log() const noexcept { return log_; }
  // Adds a line with a fresh id at the end.
  void append(sundrelane::AgentLogEntry entry);
  const std::optional<std::string>& pendingApproval() const noexcept { return pendingApproval_; }
  void setPendingApproval(std::optional<std::string> sentence);
  const std::optional<std::string>& finalText() const noexcept { return finalText_; }
  void setFinalText(std::optional<std::string> text);
  const std::vector<sundrelane::EmailDraft>& emailDrafts() const noexcept { return emailDrafts_; }
  const std::vector<WikiProposal>& wikiProposals() const noexcept { return wikiProposals_; }
  void setResults(std::vector<sundrelane::EmailDraft> drafts, std::vector<WikiProposal> proposals);
  const std::optional<std::string>& error() const noexcept { return error_; }
  void setError(std::optional<std::string> sentence);

  // The chat the run was planned from and whether it was Private then; none before planning.
  const std::optional<sundrelane::Uuid>& conversationID() const noexcept { return conversationID_; }
  bool fromPrivateChat() const noexcept { return fromPrivateChat_; }
  void bindTo(const sundrelane::Uuid& conversationID, bool isPrivate);

  // The run's task: started once, stopped by stopTask; its token reaches every model request.
  bool hasTask() const noexcept { return hasTask_; }
  std::stop_token startTask();
  void stopTask() { stop_.request_stop(); }
  bool isStopRequested() const noexcept { return stop_.stop_requested(); }
  // Set while the checks before planning wait for the API key, so a second start does nothing.
  bool starting = false;

  // The two waits on the user.
  OneShotAnswer goAhead;
  OneShotAnswer approval;

  Q_SIGNAL void goalChanged();
  Q_SIGNAL void phaseChanged();
  Q_SIGNAL void planChanged();
  // A line was added at the end of the log.
  Q_SIGNAL void logAppended();
  Q_SIGNAL void pendingApprovalChanged();
  Q_SIGNAL void finalTextChanged();
  Q_SIGNAL void resultsChanged();
  Q_SIGNAL void errorChanged();

 private:
  QString goalForQml() const;
  void setGoalFromQml(const QString& goal) { setGoal(goal.toStdString()); }
  QString phaseForQml() const;
  QStringList planForQml() const;
  bool asking() const noexcept { return pendingApproval_.has_value(); }
  QString pendingApprovalForQml() const;
  bool answered() const noexcept { return finalText_.has_value(); }
  QString finalTextForQml() const;
  bool failed() const noexcept { return error_.has_value(); }
  QString errorForQml() const;

  std::string goal_;
  sundrelane::AgentPhase phase_ = sundrelane::AgentPhase::enterGoal;
  std::vector<std::string> plan_;
  std::vector<AgentLogLine> log_;
  std::optional<std::string> pendingApproval_;
  std::optional<std::string> finalText_;
  std::vector<sundrelane::EmailDraft> emailDrafts_;
  std::vector<WikiProposal> wikiProposals_;
  std::optional<std::string> error_;
  std::optional<sundrelane::Uuid> conversationID_;
  bool fromPrivateChat_ = false;
  bool hasTask_ = false;
  std::stop_source stop_;
};

}  // namespace orvik
