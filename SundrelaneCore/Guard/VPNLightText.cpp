/*
 * Builds the hover text by appending to one string in display order: a fixed first line, a state
 * line chosen by the status, then the kill switch line. The service name is trimmed first, so one
 * of blanks only counts as missing.
 */
#include "Guard/VPNLightText.hpp"

#include "Platform/Text.hpp"

namespace sundrelane::VPNLightText {

std::string tooltip(VPNStatus status, std::string_view serviceName, bool killSwitch) {
  const std::string name = Text::trimWhitespace(serviceName);
  std::string text = "VPN light: shows whether the system reports a VPN connection. Orvik does not run a VPN.\n";
  switch (status) {
    case VPNStatus::connected:
      text += "Now: the system reports a VPN connection";
      text += name.empty() ? "." : " (" + name + ").";
      text += " This light only repeats what the system says; it does not test that your traffic is protected.";
      break;
    case VPNStatus::notConnected:
      text += "Now: the system reports no VPN connection";
      text += name.empty() ? "." : " (" + name + " is not connected).";
      break;
    case VPNStatus::unknown:
      text += "Now: Orvik could not read the VPN state from the system.";
      break;
  }
  // The line feed leads here because no case above ends with one, which also leaves the text
  // without a trailing line feed.
  text += killSwitch ? "\nKill switch: on. Orvik’s own internet use stops when no VPN is connected."
                     : "\nKill switch: off. You can turn it on in Settings.";
  return text;
}

}  // namespace sundrelane::VPNLightText
