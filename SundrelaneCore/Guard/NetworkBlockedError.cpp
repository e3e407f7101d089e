#include "Guard/NetworkBlockedError.hpp"

#include "Guard/NetworkGate.hpp"

namespace sundrelane {

const char* NetworkBlockedError::what() const noexcept { return NetworkGate::explanation.data(); }

}  // namespace sundrelane
