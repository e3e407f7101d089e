/*
 * Gives each help sheet an id and registers it with its QML file, so that id and path are kept
 * together in one place.
 */
#pragma once

#include "Base/Sheets.hpp"

namespace orvik {

// The help module's sheets.
struct HelpSheets {
  static constexpr SheetId help{"help"};
  static constexpr SheetId shortcuts{"shortcuts"};
  static constexpr SheetId onboarding{"onboarding"};

  static void addTo(Sheets& sheets) {
    sheets.add(help, {"Help/HelpSheet.qml", true});
    sheets.add(shortcuts, {"Help/ShortcutsSheet.qml", true});
    sheets.add(onboarding, {"Help/OnboardingSheet.qml", true});
  }
};

}  // namespace orvik
