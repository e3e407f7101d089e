#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "Models/EmbeddingProvider.hpp"

namespace sundrelane {

// The system's on-device English sentence embedding. Linux offers none, so this embedder is never
// available: callers fall back to the local server's embedder or to keywords alone, and a label naming it
// reads `unavailableLabel`. Any thread.
class AppleEmbeddingProvider final : public EmbeddingProvider {
 public:
  static constexpr const char* unavailableLabel = "On-device (unavailable)";

  // Whether the system offers an English sentence embedding now; always false here. Asked afresh on each
  // call, without side effects.
  static bool isAvailable() noexcept;

  std::string id() const override { return "apple-nl-sentence"; }
  bool isLocal() const override { return true; }
  float minimumSimilarity() const override { return 0.3f; }

  // Throws ProviderError::invalidResponse, as for every system without a sentence embedding (also for an
  // empty list).
  std::vector<std::vector<float>> embed(const std::vector<std::string>& texts, std::stop_token stop) const override;
};

}  // namespace sundrelane
