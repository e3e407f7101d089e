#pragma once

#include <stop_token>

#include "Agent/AgentCall.hpp"

namespace sundrelane {

// How the step loop runs tools: the application's side of an agent run. The loop makes one call at a
// time, on the thread that runs the loop; it calls a changing tool only after the user approved the step,
// and never repeats a read-only call of the same run. Whatever `perform` throws is not fatal: the model
// reads "Error: " and the error's sentence as the step's result. `stop` is the run's stop token; a tool
// may end early when it is requested, but need not.
class AgentEnvironment {
 public:
  virtual ~AgentEnvironment() = default;

  // The tool's result. Throws AgentToolError for bad arguments and things not found, or what the work it
  // asks of others throws.
  virtual AgentObservation perform(const AgentCall& call, std::stop_token stop) = 0;

 protected:
  AgentEnvironment() = default;
  AgentEnvironment(const AgentEnvironment&) = delete;
  AgentEnvironment& operator=(const AgentEnvironment&) = delete;
};

}  // namespace sundrelane
