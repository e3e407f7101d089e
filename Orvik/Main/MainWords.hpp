#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Navigation/MainTexts.hpp"

namespace orvik {

// The main window's fixed words for its QML.
class MainWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  MainWords() : WordTable(this, sundrelane::MainTexts::words()) {}
};

}  // namespace orvik
