#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Onboarding/HelpTexts.hpp"

namespace orvik {

// The help surfaces' fixed words for their QML.
class HelpWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  HelpWords() : WordTable(this, sundrelane::HelpTexts::words()) {}
};

}  // namespace orvik
