#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>

#include "Agent/AgentRunner.hpp"
#include "AgentHost.hpp"
#include "AgentRun.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The agent: the current run, opening it, planning it, the user's go-ahead and approvals, stopping it, and
// handing its results on. Made once from the host the App gives, through which it reaches the chats, the
// models, the Library, the to-dos and its sheet's flag; the App relays the host's changes (the sheet shown,
// the chat model) as this state's signals. Main thread only.
class AgentState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The current agent run, or nullptr; replaced only by openAgent, and only once it is over.
  Q_PROPERTY(orvik::AgentRun* agentRun READ agentRun NOTIFY agentRunChanged)
  // Whether the agent sheet is up.
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  // The chat model's name, which plans and decides the steps.
  Q_PROPERTY(QString modelName READ modelNameForQml NOTIFY modelNameChanged)

 public:
  explicit AgentState(AgentHost& host, QObject* parent = nullptr);
  // A run still going ends at its next check, and a step waiting for approval is let go.
  ~AgentState() override;

  ORVIK_STATE_SINGLETON(AgentState, "orvikAgentState")

  AgentHost& host() const noexcept { return host_; }

  AgentRun* agentRun() const noexcept { return agentRun_.get(); }
  Q_SIGNAL void agentRunChanged();

  bool shown() const { return host_.sheetShown(); }
  void setShown(bool shown) { host_.showSheet(shown); }
  Q_SIGNAL void shownChanged();

  std::string modelName() const { return host_.modelName(); }
  Q_SIGNAL void modelNameChanged();

  // Shows the agent sheet: the current run when it is not over (`goal` is then dropped), else a new run
  // for `goal` as written, whose planning starts at once when the goal is not blank.
  void openAgent(const std::string& goal);
  // Plans the current run's goal for the selected chat, which the run then belongs to. Nothing unless the
  // run waits for its goal, a chat is selected and the goal is not blank. Refused, with the sentence in
  // the run's error, without a provider or model, and (also on the app's error line) with a cloud provider
  // while the hide list cannot be read; the run then still waits for its goal. Otherwise the run's task
  // plans on the thread pool, waits for the go-ahead and runs the steps with the agent's toolbox. The API
  // key is read first, so planning starts a moment later; a second call meanwhile does nothing.
  void startAgentPlanning();
  // The go-ahead of the plan that waits for it; nothing otherwise.
  void runAgentPlan();
  // The answer to the step that waits for approval; nothing otherwise.
  void answerAgentApproval(bool approved);
  // Stops the current run's task and answers its waits with no; a run not finished is then stopped.
  void stopAgent();
  // Closes the sheet and opens the Library review of the run's proposals (kept in the run, so the review
  // can be opened again). Nothing without proposals; refused with a sentence on the app's error line, the
  // sheet staying open, while a Library job works or its review waits.
  void reviewAgentWikiChanges();
  // Appends the run's final answer to the chat the run belongs to (whichever is selected), saves that chat
  // and closes the sheet. Nothing without an answer or when that chat is gone.
  void addAgentAnswerToChat();
  // "Open in Mail" of the run's draft `index`: its mailto link, without a recipient, goes to the mail
  // application as a new, unsent message. Nothing for another index or a draft that forms no link. False
  // when no mail program is set up for mailto links, or the desktop refused the link.
  bool openAgentDraft(std::size_t index);
  // "Copy" of the run's draft `index`: its subject, a blank line and its body, links without tracking
  // parameters, replace the clipboard's contents as plain text. Nothing for another index.
  void copyAgentDraft(std::size_t index);

 private:
  QString modelNameForQml() const;
  QCoro::Task<> checkThenPlan(std::shared_ptr<AgentRun> run);
  QCoro::Task<> runAgent(std::shared_ptr<AgentRun> run, std::shared_ptr<sundrelane::AgentRunner> runner,
                         sundrelane::Conversation conversation, std::string goal, std::stop_token stop);
  // Applies one progress event of the step loop to `run`, the run of the task that reported it.
  static void record(const sundrelane::AgentEvent& event, AgentRun& run);

  AgentHost& host_;
  std::shared_ptr<AgentRun> agentRun_;
};

}  // namespace orvik
