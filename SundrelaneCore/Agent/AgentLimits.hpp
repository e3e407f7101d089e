#pragma once

#include <cstddef>
#include <string>

namespace sundrelane {

// The bounds of one agent run. Characters are user-perceived characters (grapheme clusters).
struct AgentLimits {
  int maxSteps = 12;                              // model decisions per run; fewer than 1 counts as 1
  double maxSeconds = 300.0;                      // wall-clock time from the start of the step loop
  std::size_t maxObservationCharacters = 6000;    // of one tool result that reaches the model
  std::size_t maxContextCharacters = 12000;       // of earlier conversation sent as background

  bool operator==(const AgentLimits&) const = default;

  // "Stopped: the limit of 12 steps was reached." ("1 step" for one).
  static std::string stepLimitSentence(int steps);
  // "Stopped: the time limit of 5 minutes was reached." A whole number of minutes is given in minutes,
  // any other time in seconds ("90 seconds", "1 second", "0.5 seconds"); a time that is not a finite
  // number reads as the default.
  static std::string timeLimitSentence(double seconds);
};

}  // namespace sundrelane
