#pragma once

#include <string_view>

#include "Platform/VPNStatus.hpp"

namespace sundrelane {

// The rules behind the network settings. Pure functions, any thread.
namespace NetworkSettings {

// What the kill switch does now, as the pane's status line says it (shown only while the switch is on):
// with a VPN connected traffic is allowed; with none, or a state the system cannot report, Orvik is
// offline.
struct KillSwitchStatus {
  bool allowed;
  std::string_view text;

  bool operator==(const KillSwitchStatus&) const = default;
};
KillSwitchStatus killSwitchStatus(VPNStatus status) noexcept;

}  // namespace NetworkSettings

}  // namespace sundrelane
