#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Documents/DocumentSheetTexts.hpp"

namespace orvik {

// The create-file and import sheets' fixed words for their QML.
class DocumentsWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  DocumentsWords() : WordTable(this, sundrelane::DocumentSheetTexts::words()) {}
};

}  // namespace orvik
