#pragma once

#include "Base/Sheets.hpp"

namespace orvik {

// The agent's sheet.
struct AgentSheets {
  static constexpr SheetId agent{"agent"};

  static void addTo(Sheets& sheets) { sheets.add(agent, {"Agent/AgentSheet.qml", true}); }
};

}  // namespace orvik
