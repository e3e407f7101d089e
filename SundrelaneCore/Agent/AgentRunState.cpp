/*
 * Decides how a run's phase moves and what its log shows. `nextPhase` depends on nothing but phase
 * and trigger: a trigger that does not fit the current phase leaves it as it is, so a doubled
 * report changes nothing. `lineFor` turns one event into at most one log line and does not touch
 * the phase.
 */
#include "Agent/AgentRunState.hpp"

#include "Agent/AgentTool.hpp"

namespace sundrelane {

AgentPhase nextPhase(AgentPhase from, AgentPhaseTrigger trigger) noexcept {
  using enum AgentPhase;
  using T = AgentPhaseTrigger;
  switch (trigger) {
    case T::planningStarted: return from == enterGoal ? planning : from;
    case T::planArrived: return from == planning ? planReady : from;
    case T::planFailed: return from == planning ? stopped : from;
    case T::goAhead: return from == planReady ? running : from;
    case T::goAheadRefused: return from == planReady ? stopped : from;
    case T::finishedEvent: return from == running || from == stopped ? finished : from;
    // The loop returns after a final answer as well; a phase that is `finished` by then stays so,
    // and only a run still `running` turns to `stopped`.
    case T::endedEvent:
    case T::runnerReturned: return from == running ? stopped : from;
    case T::stopRequested: return from == finished ? finished : stopped;
  }
  return from;
}

namespace AgentLog {

std::optional<AgentLogEntry> lineFor(const AgentEvent& event) {
  using namespace AgentEvents;
  // One overload for each event type and no catch-all, so a type added to `AgentEvent` does not
  // compile until it is given a line or `nullopt`.
  struct Line {
    std::optional<AgentLogEntry> operator()(const Planned&) const { return std::nullopt; }
    std::optional<AgentLogEntry> operator()(const Finished&) const { return std::nullopt; }
    std::optional<AgentLogEntry> operator()(const StepStarted& step) const {
      std::string text = "Step " + std::to_string(step.number) + ": " + std::string(title(step.tool));
      // Empty parts leave out their separators: step 2 without arguments or reason reads "Step 2:
      // " and the title alone.
      if (!step.summary.empty()) text += " \u2014 " + step.summary;
      if (!step.why.empty()) text += "\n" + step.why;
      return AgentLogEntry{AgentLogKind::step, std::move(text)};
    }
    std::optional<AgentLogEntry> operator()(const AwaitingApproval& asked) const {
      return AgentLogEntry{AgentLogKind::approval, asked.sentence};
    }
    std::optional<AgentLogEntry> operator()(const Observed& seen) const {
      return AgentLogEntry{AgentLogKind::result, seen.text};
    }
    std::optional<AgentLogEntry> operator()(const Problem& problem) const {
      return AgentLogEntry{AgentLogKind::problem, problem.text};
    }
    std::optional<AgentLogEntry> operator()(const Stopped& stopped) const {
      return AgentLogEntry{AgentLogKind::note, stopped.text};
    }
    std::optional<AgentLogEntry> operator()(const Approved&) const {
      return AgentLogEntry{AgentLogKind::note, "You approved it."};
    }
    std::optional<AgentLogEntry> operator()(const Declined&) const {
      return AgentLogEntry{AgentLogKind::note, "You declined it."};
    }
  };
  return std::visit(Line{}, event);
}

}  // namespace AgentLog

}  // namespace sundrelane
