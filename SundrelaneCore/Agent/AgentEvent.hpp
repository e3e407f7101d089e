#pragma once

#include <string>
#include <variant>
#include <vector>

#include "Agent/AgentTool.hpp"

namespace sundrelane {

// The progress reports of an agent run, in the order a run can send them.
namespace AgentEvents {

struct Planned {  // the plan of a run; the step loop itself never sends it
  std::vector<std::string> steps;
  bool operator==(const Planned&) const = default;
};
struct StepStarted {  // the model chose a tool call
  int number = 0;     // counting from 1
  AgentTool tool = AgentTool::searchWikis;
  std::string summary;  // the argument summary
  std::string why;      // the model's reason
  bool operator==(const StepStarted&) const = default;
};
struct AwaitingApproval {  // a changing step waits for the user
  std::string sentence;
  bool operator==(const AwaitingApproval&) const = default;
};
struct Observed {  // the first 300 characters of a tool's (already cut) result, or the repeat note
  std::string text;
  bool operator==(const Observed&) const = default;
};
struct Problem {  // the sentence of the error that ended the run
  std::string text;
  bool operator==(const Problem&) const = default;
};
struct Finished {  // the model's final answer; the run ends
  std::string text;
  bool operator==(const Finished&) const = default;
};
struct Stopped {  // the run stopped early: "Stopped." or a limit sentence
  std::string text;
  bool operator==(const Stopped&) const = default;
};
struct Approved {
  bool operator==(const Approved&) const = default;
};
struct Declined {
  bool operator==(const Declined&) const = default;
};

}  // namespace AgentEvents

using AgentEvent = std::variant<AgentEvents::Planned, AgentEvents::StepStarted, AgentEvents::AwaitingApproval,
                                AgentEvents::Observed, AgentEvents::Problem, AgentEvents::Finished,
                                AgentEvents::Stopped, AgentEvents::Approved, AgentEvents::Declined>;

}  // namespace sundrelane
