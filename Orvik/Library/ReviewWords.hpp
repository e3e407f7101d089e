#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Library/ReviewTexts.hpp"

namespace orvik {

// The Library job sheet's and review's fixed words for their QML.
class ReviewWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  ReviewWords() : WordTable(this, sundrelane::ReviewTexts::words()) {}
};

}  // namespace orvik
