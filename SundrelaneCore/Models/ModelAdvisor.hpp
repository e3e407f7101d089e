#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Models/ModelFit.hpp"
#include "Models/SystemProfile.hpp"

namespace sundrelane {

// One built-in suggestion of a local model to download; identified by `name`.
struct ModelSuggestion {
  std::string name;  // as the local model server knows it
  double downloadGB = 0;
  std::string purpose;  // one line on what the model is good for

  bool operator==(const ModelSuggestion&) const = default;
};

struct ModelRecommendation {
  ModelSuggestion suggestion;
  ModelFit fit = ModelFit::comfortable;

  bool operator==(const ModelRecommendation&) const = default;
};

// The suggested local models, and the check of a typed model name. Pure functions, any thread.
namespace ModelAdvisor {

// The eight suggestions, smallest download first.
const std::vector<ModelSuggestion>& catalog();

// Every suggestion exactly once, paired with its fit on `profile`: those that run (comfortable or tight)
// first, largest download first (equal sizes keep catalogue order), then the rest in catalogue order.
std::vector<ModelRecommendation> recommendations(const SystemProfile& profile);

// Whether a typed model name is acceptable to send to the local model server: after removing spaces and
// tabs at both ends it has 2 to 200 characters, matches ^[A-Za-z0-9][A-Za-z0-9._:/@+-]*$ (an ASCII letter
// or digit first, then only ASCII letters, digits and "._:/@+-") and holds no "..". Never throws but
// std::bad_alloc.
bool isValidModelName(std::string_view name);

}  // namespace ModelAdvisor
}  // namespace sundrelane
