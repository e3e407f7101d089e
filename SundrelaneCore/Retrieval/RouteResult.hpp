#pragma once

#include <string>
#include <vector>

namespace sundrelane {

// The Library sections a conversation was sorted into. A value.
struct RouteResult {
  std::vector<std::string> ids;  // the chosen sections' ids, in the order they were offered
  bool usedFallback = false;     // every offered section, because the model's answer could not be used

  bool operator==(const RouteResult&) const = default;
};

}  // namespace sundrelane
