#pragma once

namespace sundrelane {

// Whether the operating system reports a connected VPN. Not stored anywhere.
enum class VPNStatus {
  connected,     // at least one VPN connection is up
  notConnected,  // VPN connections exist but none is up, or there are none
  unknown        // the system gave no usable answer
};

}  // namespace sundrelane
