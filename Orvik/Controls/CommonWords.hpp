#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Navigation/CommonTexts.hpp"

namespace orvik {

// The fixed words the shared controls and the theme's art show themselves.
class CommonWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  CommonWords() : WordTable(this, sundrelane::CommonTexts::words()) {}
};

}  // namespace orvik
