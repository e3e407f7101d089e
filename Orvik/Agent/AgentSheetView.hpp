#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "AgentLogRows.hpp"
#include "AgentState.hpp"
#include "Base/StateLink.hpp"

namespace orvik {

// An e-mail draft the run made (never sent): its title and its body.
struct AgentDraft {
  Q_GADGET
  QML_VALUE_TYPE(agentDraft)

  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString body MEMBER body)

 public:
  QString title;
  QString body;

  bool operator==(const AgentDraft&) const = default;
};

// The agent sheet's view model: the agent state's current run and what the sheet shows of it, worked out
// here; every button calls one operation of the agent state. The sheet keeps nothing but the run's goal,
// which its field writes. Main thread only.
class AgentSheetView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::AgentState* model READ model WRITE setModel NOTIFY modelChanged)
  // Whether the sheet is up.
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  // The current run, or null.
  Q_PROPERTY(orvik::AgentRun* run READ run NOTIFY runChanged)
  // The run's phase's raw value, or empty without a run.
  Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
  // Whether the run is still going: its header button is "Stop" rather than "Close".
  Q_PROPERTY(bool going READ going NOTIFY phaseChanged)
  Q_PROPERTY(bool over READ over NOTIFY phaseChanged)
  Q_PROPERTY(QString goalLine READ goalLine NOTIFY goalChanged)
  Q_PROPERTY(bool canPlan READ canPlan NOTIFY goalChanged)
  Q_PROPERTY(QString planningLine READ planningLine NOTIFY modelNameChanged)
  // "Deciding the next step with <model>…", shown while the run waits for the model.
  Q_PROPERTY(QString workingLine READ workingLine NOTIFY modelNameChanged)
  // The plan's steps as shown: "1. …".
  Q_PROPERTY(QStringList planLines READ planLines NOTIFY planChanged)
  Q_PROPERTY(orvik::AgentLogRows* logRows READ logRows CONSTANT)
  // The error line: the run's error while the run is not running; empty otherwise.
  Q_PROPERTY(QString errorLine READ errorLine NOTIFY errorChanged)
  // The e-mail drafts, in the order the run made them.
  Q_PROPERTY(QList<orvik::AgentDraft> drafts READ drafts NOTIFY resultsChanged)
  // "Review N wiki changes…", or empty without proposals.
  Q_PROPERTY(QString reviewLabel READ reviewLabel NOTIFY resultsChanged)
  // Why the last "Open in Mail" opened nothing (no mail program is set up); empty otherwise.
  Q_PROPERTY(QString mailProblem READ mailProblem NOTIFY mailProblemChanged)

 public:
  explicit AgentSheetView(QObject* parent = nullptr);

  AgentState* model() const { return state_.get(); }
  // Follows `state` (or none) from now on.
  void setModel(AgentState* state);

  bool shown() const;
  AgentRun* run() const;
  QString phase() const;
  bool going() const;
  bool over() const;
  QString goalLine() const;
  bool canPlan() const;
  QString planningLine() const;
  QString workingLine() const;
  QStringList planLines() const;
  AgentLogRows* logRows() { return &logRows_; }
  QString errorLine() const;
  QList<AgentDraft> drafts() const;
  QString reviewLabel() const;
  QString mailProblem() const { return mailProblem_; }

  // The goal field's text becomes the run's goal.
  Q_INVOKABLE void setGoal(const QString& goal);
  Q_INVOKABLE void makePlan();
  Q_INVOKABLE void runPlan();
  Q_INVOKABLE void answer(bool approved);
  // The header's button: "Stop" stops the run and the sheet stays; "Close" (and "Done") stop it and close.
  Q_INVOKABLE void stopOrClose();
  Q_INVOKABLE void close();
  // Hands draft `index` to the mail application as a new, unsent message; nothing when it has no link.
  // Without a mail program, mailProblem says so.
  Q_INVOKABLE void openDraft(int index);
  // Puts draft `index` on the clipboard as plain text: subject, a blank line, the body without tracking
  // parameters in its links.
  Q_INVOKABLE void copyDraft(int index);
  Q_INVOKABLE void review();
  Q_INVOKABLE void addToChat();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void shownChanged();
  Q_SIGNAL void runChanged();
  Q_SIGNAL void phaseChanged();
  Q_SIGNAL void goalChanged();
  Q_SIGNAL void modelNameChanged();
  Q_SIGNAL void planChanged();
  Q_SIGNAL void errorChanged();
  Q_SIGNAL void resultsChanged();
  Q_SIGNAL void mailProblemChanged();

 private:
  void runReplaced();

  void setMailProblem(const QString& problem);

  StateLink<AgentState> state_;
  AgentLogRows logRows_;
  QString mailProblem_;
  QPointer<AgentRun> followed_;
  std::vector<QMetaObject::Connection> runLinks_;
};

}  // namespace orvik
