/*
 * Maps the VPN status to a verdict and its sentence; only `connected` allows traffic, so an
 * unknown state counts as offline.
 */
#include "Settings/NetworkSettings.hpp"

namespace sundrelane::NetworkSettings {

KillSwitchStatus killSwitchStatus(VPNStatus status) noexcept {
  if (status == VPNStatus::connected) return {true, "A VPN is connected, so Orvik\u2019s internet use is allowed."};
  return {false, "No VPN is reported, so Orvik is offline for cloud models, feeds and the browser."};
}

}  // namespace sundrelane::NetworkSettings
