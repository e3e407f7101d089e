#include "Models/Vector.hpp"

#include <cmath>

namespace sundrelane::Vector {

float cosine(std::span<const float> a, std::span<const float> b) noexcept {
  if (a.empty() || a.size() != b.size()) return 0;
  float dot = 0;
  float na = 0;
  float nb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    dot += a[i] * b[i];
    na += a[i] * a[i];
    nb += b[i] * b[i];
  }
  // One square root of the product of the squared lengths.
  const float p = na * nb;
  return p > 0 ? dot / std::sqrt(p) : 0;
}

}  // namespace sundrelane::Vector
