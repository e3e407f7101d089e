/*
 * Hands out the gate's explanation, a null-terminated literal, without allocating.
 */
#include "Platform/NetworkBlockedError.hpp"

#include "Platform/NetworkGate.hpp"

namespace sundrelane {

const char* NetworkBlockedError::what() const noexcept { return NetworkGate::explanation.data(); }

}  // namespace sundrelane
