/*
 * Writes the sentences for a run that hit its step or time limit, matching unit and plural to the
 * amount.
 */
#include "Agent/AgentLimits.hpp"

#include <charconv>
#include <cmath>

namespace sundrelane {

namespace {

std::string counted(double amount, const char* unit) {
  char digits[64];
  const auto end = std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed).ptr;
  std::string text(digits, end);
  return text + " " + unit + (amount == 1.0 ? "" : "s");
}

}  // namespace

std::string AgentLimits::stepLimitSentence(int steps) {
  return "Stopped: the limit of " + std::to_string(steps) + (steps == 1 ? " step" : " steps") + " was reached.";
}

std::string AgentLimits::timeLimitSentence(double seconds) {
  if (!std::isfinite(seconds)) seconds = AgentLimits().maxSeconds;
  // 90 leaves a remainder of 30 and stays in seconds; 120 becomes 2 minutes.
  const bool wholeMinutes = seconds >= 60 && std::fmod(seconds, 60.0) == 0;
  const std::string span = wholeMinutes ? counted(seconds / 60, "minute") : counted(seconds, "second");
  return "Stopped: the time limit of " + span + " was reached.";
}

}  // namespace sundrelane
