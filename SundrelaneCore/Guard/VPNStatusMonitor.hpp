#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/VPNStatus.hpp"

namespace sundrelane {

// Asks the system whether a VPN connection is up, for the VPN light and the kill switch.
//
// Two sources are read on each call:
// - NetworkManager over D-Bus: every active connection of type "vpn" or "wireguard" gives one flag, true
//   when the connection is activated (activating, deactivating and the rest count as not connected);
// - the network interfaces in /sys/class/net: every WireGuard or tun interface gives one flag, true when
//   the interface is up. Such tunnels are often run without NetworkManager (wg-quick, openvpn).
// Plain PPP, modem, Ethernet and Wi-Fi connections never count: they carry traffic but hide nothing.
//
// The flags are joined with combine(): NetworkManager unreachable and no such interface gives `unknown`.
//
// Thread rule: a monitor holds no state beyond its sources; current() may run on any thread, on several at
// once. It blocks for at most a few seconds (the D-Bus time-out) and is meant for a poll every few
// seconds, not for every request.
class VPNStatusMonitor {
 public:
  // Where the monitor looks; the defaults are the machine's own. Tests point them elsewhere.
  struct Sources {
    // The D-Bus address of the bus NetworkManager is on; nothing means the system bus.
    std::optional<std::string> busAddress;
    // The folder that lists the network interfaces, one entry each.
    std::filesystem::path interfaces = "/sys/class/net";
  };

  VPNStatusMonitor() = default;
  explicit VPNStatusMonitor(Sources sources) : sources_(std::move(sources)) {}

  // The VPN state as the system reports it now. Never fails: a bus that cannot be reached, a
  // NetworkManager that does not answer or an interface folder that cannot be read is left out, and when
  // nothing answered at all the state is `unknown`.
  VPNStatus current() const noexcept;

  // No list (no source answered) gives `unknown`; an empty list `notConnected`; a list with at least one
  // true flag `connected`; any other list `notConnected`.
  static VPNStatus combine(const std::optional<std::vector<bool>>& connectedFlags) noexcept;

  // One flag per VPN connection NetworkManager reports as active, or nothing when it cannot be asked.
  std::optional<std::vector<bool>> networkManagerFlags() const noexcept;

  // One flag per WireGuard or tun interface in the interface folder; empty when there is none or the folder
  // cannot be read.
  std::vector<bool> interfaceFlags() const noexcept;

 private:
  Sources sources_;
};

}  // namespace sundrelane
