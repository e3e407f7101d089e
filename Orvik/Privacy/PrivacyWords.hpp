#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Guard/PrivacyReview.hpp"
#include "Records/LockSheets.hpp"

namespace orvik {

// The privacy and lock screens' fixed words for their QML.
class PrivacyWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  PrivacyWords() : WordTable(this, {sundrelane::PrivacyReview::words(), sundrelane::LockSheets::words()}) {}
};

}  // namespace orvik
