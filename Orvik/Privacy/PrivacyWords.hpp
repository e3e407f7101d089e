#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Guard/PrivacyReview.hpp"

namespace orvik {

// The privacy screens' fixed words for their QML.
class PrivacyWords : public WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  PrivacyWords() : WordTable(this, sundrelane::PrivacyReview::words()) {}
};

}  // namespace orvik
