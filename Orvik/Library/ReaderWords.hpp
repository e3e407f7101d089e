#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Library/ReaderTexts.hpp"

namespace orvik {

// The Library page reader's fixed words for its QML.
class ReaderWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  ReaderWords() : WordTable(this, sundrelane::ReaderTexts::words()) {}
};

}  // namespace orvik
