#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Palette/PaletteTexts.hpp"

namespace orvik {

// The command palette's fixed words for its QML.
class PaletteWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  PaletteWords() : WordTable(this, sundrelane::PaletteTexts::words()) {}
};

}  // namespace orvik
