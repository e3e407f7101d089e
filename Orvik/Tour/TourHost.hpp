#pragma once

#include "Base/Preferences.hpp"

namespace orvik {

// What the guided tour reaches of the rest of the app: the settings it shows the columns through and
// stores the seen version in, whether the setup checklist is up, and the window it readies before the
// first stop. The App gives one from the running app; a test gives its own. Main thread only.
class TourHost {
 public:
  TourHost() = default;
  TourHost(const TourHost&) = delete;
  TourHost& operator=(const TourHost&) = delete;
  virtual ~TourHost() = default;

  virtual Preferences& preferences() const = 0;
  virtual bool checklistShown() const = 0;
  // Ends focus mode, shows the chats page and closes the command palette.
  virtual void readyWindow() = 0;
};

}  // namespace orvik
