#pragma once

#include <optional>
#include <string>

#include "Base/ModelSource.hpp"
#include "Base/Preferences.hpp"
#include "Models/SystemProfile.hpp"
#include "Navigation/Places.hpp"
#include "Platform/VPNStatus.hpp"
#include "Settings/SettingsLibrary.hpp"

namespace orvik {

// What the settings window reaches outside its own feature: the preferences and models it edits, the
// facts of this computer, the VPN state the network watch last read, the refusals of the two global
// shortcuts, the order of the sidebar places, the Library and the add-section sheet. The App
// implements it and relays their changes to SettingsState's signals. Main thread only.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;

  virtual Preferences& preferences() const = 0;
  virtual ModelSource& models() const = 0;
  virtual const sundrelane::SystemProfile& systemProfile() const = 0;
  virtual sundrelane::VPNStatus vpnStatus() const = 0;
  virtual std::optional<std::string> globalShortcutRefusal() const = 0;
  virtual std::optional<std::string> voiceShortcutRefusal() const = 0;
  // Moves the sidebar place `moving` (a raw value) onto the place of `target`; a text that names no place
  // changes nothing.
  virtual void moveTab(const std::string& moving, sundrelane::SidebarTab target) = 0;
  virtual SettingsLibrary& library() const = 0;
  // Shows the main window's add-section sheet.
  virtual void openAddSection() = 0;
  // Starts the guided tour over the main window from its first stop.
  virtual void startTour() = 0;
};

}  // namespace orvik
