#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Notes/NotesTexts.hpp"

namespace orvik {

// The notes page's fixed words for its QML.
class NotesWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  NotesWords() : WordTable(this, sundrelane::NotesTexts::words()) {}
};

}  // namespace orvik
