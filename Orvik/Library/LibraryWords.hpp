#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Library/LibraryTexts.hpp"

namespace orvik {

// The Library screens' fixed words for their QML.
class LibraryWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  LibraryWords() : WordTable(this, sundrelane::LibraryTexts::words()) {}
};

}  // namespace orvik
