#pragma once

#include "Base/Sheets.hpp"

namespace orvik {

// The documents module's sheets, each over a request held elsewhere (the text to import, the file to
// create), so whoever holds it adds the sheet with it.
struct DocumentsSheets {
  static constexpr SheetId importToLibrary{"importToWiki"};
  static constexpr SheetId createFile{"createFile"};
  static constexpr Sheets::Source importSource{"Documents/ImportSheet.qml", true};
  static constexpr Sheets::Source createFileSource{"Documents/CreateFileSheet.qml", true};
};

}  // namespace orvik
