#pragma once

#include "Base/Sheets.hpp"

namespace orvik {

// The Library's sheets. The section deletion is a confirmation the host draws; it and the job's sheet show
// requests the Library holds, so whoever holds them adds those two.
struct LibrarySheets {
  static constexpr SheetId addSection{"addWiki"};
  static constexpr SheetId indexHealth{"indexHealth"};
  static constexpr SheetId sectionDeletion{"wikiDeletion"};
  static constexpr SheetId job{"kbJob"};
  static constexpr Sheets::Source jobSource{"Library/KBJobSheet.qml", true};

  static void addTo(Sheets& sheets) {
    sheets.add(addSection, {"Library/AddWikiSheet.qml", true});
    sheets.add(indexHealth, {"Library/IndexHealthSheet.qml", true});
  }
};

}  // namespace orvik
