#pragma once

#include <span>

// Comparing embedding vectors. Pure functions; any thread.
namespace sundrelane::Vector {

// The cosine similarity of `a` and `b`, summed in 32-bit reals: dot / sqrt(|a|² · |b|²). 0 when `a` is
// empty, when the lengths differ, or when either is a zero vector.
float cosine(std::span<const float> a, std::span<const float> b) noexcept;

}  // namespace sundrelane::Vector
