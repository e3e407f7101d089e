#pragma once

#include <string>
#include <string_view>

#include "Platform/VPNStatus.hpp"

// The hover text of the sidebar's VPN light.
namespace sundrelane::VPNLightText {

// Three lines joined by "\n", no line feed at the end: what the light shows, the state now (naming
// `serviceName` with spaces and tabs trimmed, when any is left), and whether the kill switch is on.
// Pure; any thread.
std::string tooltip(VPNStatus status, std::string_view serviceName, bool killSwitch);

}  // namespace sundrelane::VPNLightText
