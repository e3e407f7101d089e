#include "Models/AppleEmbeddingProvider.hpp"

#include "Models/ProviderError.hpp"

namespace sundrelane {

bool AppleEmbeddingProvider::isAvailable() noexcept { return false; }

std::vector<std::vector<float>> AppleEmbeddingProvider::embed(const std::vector<std::string>&, std::stop_token) const {
  throw ProviderError::invalidResponse();
}

}  // namespace sundrelane
