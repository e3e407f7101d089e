#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Settings/LibraryPaneTexts.hpp"

namespace orvik {

// The Library pane's fixed words for its QML.
class LibraryPaneWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  LibraryPaneWords() : WordTable(this, sundrelane::LibraryPaneTexts::words()) {}
};

}  // namespace orvik
