#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Library/LibraryHomeTexts.hpp"

namespace orvik {

// The Library home's and the search index sheet's fixed words for their QML.
class LibraryHomeWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  LibraryHomeWords() : WordTable(this, sundrelane::LibraryHomeTexts::words()) {}
};

}  // namespace orvik
