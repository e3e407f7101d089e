#pragma once

#include <exception>

namespace sundrelane {

// A connection refused, or a transfer cut off, because the VPN kill switch blocks outside traffic.
// Holds nothing; all values are equal. what() is NetworkGate::explanation.
class NetworkBlockedError : public std::exception {
 public:
  const char* what() const noexcept override;
  bool operator==(const NetworkBlockedError&) const noexcept { return true; }
};

}  // namespace sundrelane
