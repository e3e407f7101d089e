#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Base/ModelSource.hpp"
#include "Base/Preferences.hpp"
#include "Calendar/CalendarEvent.hpp"
#include "Calendar/TodoItem.hpp"

namespace orvik {

// What the help, the setup checklist and the launch intro reach of the rest of the app: the settings, the
// local model server, the Library's sections, the day's calendar and to-dos, the settings window and the
// guided tour. The
// App gives one from the running app; a test gives its own. Main thread only.
class HelpHost {
 public:
  HelpHost() = default;
  HelpHost(const HelpHost&) = delete;
  HelpHost& operator=(const HelpHost&) = delete;
  virtual ~HelpHost() = default;

  virtual Preferences& preferences() const = 0;
  // The local model server's answer, and asking it again (localModelsChanged).
  virtual ModelSource& models() const = 0;

  // The Library's sections listed, and whether any of their folders is open.
  virtual std::size_t sectionCount() const = 0;
  virtual bool hasOpenSection() const = 0;

  // What the intro's day summary counts.
  virtual const std::vector<sundrelane::CalendarEvent>& calendarEvents() const = 0;
  virtual const std::vector<sundrelane::TodoItem>& todos() const = 0;

  // Opens the settings window on `pane`, or on the pane last shown when "".
  virtual void openSettings(const std::string& pane) = 0;
  // Ends the setup checklist for good, then opens the add-section sheet when `addSection`.
  virtual void finishOnboarding(bool addSection) = 0;
  // Starts the guided tour from its first stop.
  virtual void startTour() = 0;
};

}  // namespace orvik
