#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Navigation/FileChoice.hpp"

namespace orvik {

// The fixed words of the app's own save dialog and folder chooser.
class FileChoiceWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  FileChoiceWords() : WordTable(this, sundrelane::FileChoice::words()) {}
};

}  // namespace orvik
