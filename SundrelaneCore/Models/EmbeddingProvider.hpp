#pragma once

#include <stop_token>
#include <string>
#include <vector>

namespace sundrelane {

// Turns texts into vectors whose cosine (Vector::cosine) says how close two texts are in meaning; the
// Library retrieval ranks pages with it. Embedders hold no state between calls; every operation may run on
// any thread, several at once.
class EmbeddingProvider {
 public:
  virtual ~EmbeddingProvider() = default;

  // Identifier of the embedder.
  virtual std::string id() const = 0;
  // Whether embedding happens on this machine.
  virtual bool isLocal() const = 0;
  // The least cosine similarity at which a page counts as related.
  virtual float minimumSimilarity() const = 0;

  // One vector per text, in the order of `texts`; each embedder says what it throws. A stop request ends
  // the call with HttpError::Case::cancelled.
  virtual std::vector<std::vector<float>> embed(const std::vector<std::string>& texts, std::stop_token stop) const = 0;

 protected:
  EmbeddingProvider() = default;
  EmbeddingProvider(const EmbeddingProvider&) = default;
  EmbeddingProvider& operator=(const EmbeddingProvider&) = default;
};

}  // namespace sundrelane
