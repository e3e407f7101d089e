#pragma once

#include <optional>
#include <string>

namespace sundrelane {

// One progress report of a model download.
struct PullProgress {
  // The server's status text, or "Error: " followed by the server's error text.
  std::string status;
  // Completed share between 0 and 1 when the report gives a positive total.
  std::optional<double> fraction;

  bool operator==(const PullProgress&) const = default;
};

}  // namespace sundrelane
