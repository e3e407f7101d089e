#pragma once

#include <QtQml/qqmlregistration.h>

#include "Calendar/CalendarSheetTexts.hpp"
#include "Controls/WordTable.hpp"

namespace orvik {

// The fixed words of the to-do panel, the review sheets, the event sheet and the date picker.
class CalendarWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  CalendarWords() : WordTable(this, sundrelane::CalendarSheetTexts::words()) {}
};

}  // namespace orvik
