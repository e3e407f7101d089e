/*
 * Maps the failure's case to a string literal, so what() allocates nothing and its pointer stays
 * valid after the error is gone.
 */
#include "Models/ProviderError.hpp"

namespace sundrelane {

const char* ProviderError::what() const noexcept {
  switch (case_) {
    case Case::badStatus: return "provider: bad HTTP status";
    case Case::promptTooLong: return "provider: prompt too long";
    case Case::missingAPIKey: return "provider: missing API key";
    case Case::invalidResponse: return "provider: invalid response";
  }
  return "provider error";
}

}  // namespace sundrelane
