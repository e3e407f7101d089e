#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Agent/AgentEvent.hpp"
#include "Platform/RawValues.hpp"

namespace sundrelane {

// Where one agent run stands. A run in `finished` or `stopped` is over.
enum class AgentPhase { enterGoal, planning, planReady, running, finished, stopped };

template <>
struct RawValueTable<AgentPhase> {
  static constexpr std::array<std::pair<AgentPhase, std::string_view>, 6> cases{{
      {AgentPhase::enterGoal, "enterGoal"},
      {AgentPhase::planning, "planning"},
      {AgentPhase::planReady, "planReady"},
      {AgentPhase::running, "running"},
      {AgentPhase::finished, "finished"},
      {AgentPhase::stopped, "stopped"},
  }};
};

// What happens to a run that can move its phase.
enum class AgentPhaseTrigger {
  planningStarted,  // every check before planning passed
  planArrived,      // the model's plan came back
  planFailed,       // the private-mode check or the planning call failed
  goAhead,          // the user's go-ahead, while the run was not stopped meanwhile
  goAheadRefused,   // the go-ahead wait gave no, or yes after the run was stopped
  finishedEvent,    // the step loop reported its final answer
  endedEvent,       // the step loop reported a problem or a stop
  runnerReturned,   // the step loop returned
  stopRequested,    // the user's Stop (or Close, Done)
};

inline bool isOver(AgentPhase phase) noexcept { return phase == AgentPhase::finished || phase == AgentPhase::stopped; }

// The phase after `trigger` in `from`; `from` itself when the trigger does not move a run in that phase.
// A stopped run stays stopped when its plan arrives late (it never asks for a go-ahead that could only
// end it again), but an answer that still arrives after a stop finishes it; nothing leaves `finished`.
AgentPhase nextPhase(AgentPhase from, AgentPhaseTrigger trigger) noexcept;

// What a line of a run's log reports; the sheet picks its look by it.
enum class AgentLogKind { step, approval, result, problem, note };

struct AgentLogEntry {
  AgentLogKind kind = AgentLogKind::note;
  std::string text;
  bool operator==(const AgentLogEntry&) const = default;
};

namespace AgentLog {

// The one line written outside the step loop's events, when the plan arrives.
inline constexpr std::string_view planReadyNote = "Plan ready. Nothing has happened yet.";

// The line an event adds to the log, shown as written, or nothing (a plan, a final answer).
std::optional<AgentLogEntry> lineFor(const AgentEvent& event);

}  // namespace AgentLog

}  // namespace sundrelane
