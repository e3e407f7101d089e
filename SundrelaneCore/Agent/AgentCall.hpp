#pragma once

#include <string>
#include <variant>

#include "Agent/AgentTool.hpp"

namespace sundrelane {

// One tool call the model decided on: the tool and its arguments, as the model wrote them (values turned
// into text, masked personal details put back).
struct AgentCall {
  AgentTool tool = AgentTool::searchWikis;
  AgentArgs args;

  bool operator==(const AgentCall&) const = default;
};

// What a tool returned, in full; the step loop cuts it for the model.
struct AgentObservation {
  std::string text;

  bool operator==(const AgentObservation&) const = default;
};

// The model's answer for one step: the final answer to the user, or the next tool call with its reason.
struct AgentDecision {
  struct Final {
    std::string answer;
    bool operator==(const Final&) const = default;
  };
  struct Call {
    AgentCall call;
    std::string why;
    bool operator==(const Call&) const = default;
  };
  std::variant<Final, Call> value;

  bool operator==(const AgentDecision&) const = default;
};

}  // namespace sundrelane
