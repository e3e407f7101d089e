#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Platform/RawValues.hpp"

namespace sundrelane {

// Whether the operating system reports a connected VPN. Not stored anywhere.
enum class VPNStatus {
  connected,     // at least one VPN connection is up
  notConnected,  // VPN connections exist but none is up, or there are none
  unknown        // the system gave no usable answer
};

// The case names, for the screens.
template <>
struct RawValueTable<VPNStatus> {
  static constexpr std::array<std::pair<VPNStatus, std::string_view>, 3> cases{{
      {VPNStatus::connected, "connected"},
      {VPNStatus::notConnected, "notConnected"},
      {VPNStatus::unknown, "unknown"},
  }};
};

}  // namespace sundrelane
