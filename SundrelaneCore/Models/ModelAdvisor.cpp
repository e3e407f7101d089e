#include "Models/ModelAdvisor.hpp"

#include <algorithm>

#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::ModelAdvisor {

const std::vector<ModelSuggestion>& catalog() {
  static const std::vector<ModelSuggestion> suggestions = {
      {"llama3.2:3b", 2.0, "Quick questions and short drafts, on almost any computer"},
      {"qwen3:4b", 2.6, "Small, with step-by-step thinking"},
      {"qwen3:8b", 5.2, "Everyday chat and writing, with thinking"},
      {"gemma3:12b", 8.1, "Good all-round writing and summaries"},
      {"qwen3:14b", 9.3, "Careful answers; slower"},
      {"gpt-oss:20b", 13.0, "Strong reasoning and Library saving; fast for its size"},
      {"qwen3:30b", 18.6, "Very capable; needs a lot of memory"},
      {"gpt-oss:120b", 65.0, "Largest; only for computers with very large memory"},
  };
  return suggestions;
}

std::vector<ModelRecommendation> recommendations(const SystemProfile& profile) {
  std::vector<ModelRecommendation> pairs;
  for (const ModelSuggestion& suggestion : catalog())
    pairs.push_back({suggestion, assess(suggestion.downloadGB, profile)});

  const auto runs = [](const ModelRecommendation& pair) {
    return pair.fit == ModelFit::comfortable || pair.fit == ModelFit::tight;
  };
  // The partition keeps catalogue order on both sides; only the side that runs is then ordered by size.
  const auto firstThatDoesNotRun = std::stable_partition(pairs.begin(), pairs.end(), runs);
  std::stable_sort(pairs.begin(), firstThatDoesNotRun, [](const ModelRecommendation& a, const ModelRecommendation& b) {
    return a.suggestion.downloadGB > b.suggestion.downloadGB;
  });
  return pairs;
}

bool isValidModelName(std::string_view name) {
  static const Regex allowed("^[A-Za-z0-9][A-Za-z0-9._:/@+-]*$");
  const std::string trimmed = Text::trimWhitespace(name);
  if (trimmed.find("..") != std::string::npos) return false;
  try {
    if (!allowed.matchesEntirely(trimmed)) return false;
  } catch (const RegexError&) {
    return false;  // a match ICU gave up on proves nothing about the name
  }
  // Only ASCII is left, so characters are bytes here; counted as characters all the same so that the limit
  // holds should the pattern ever admit more.
  const std::size_t characters = Text::characterCount(trimmed);
  return characters >= 2 && characters <= 200;
}

}  // namespace sundrelane::ModelAdvisor
