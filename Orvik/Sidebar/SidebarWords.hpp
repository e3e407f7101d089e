#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Navigation/SidebarTexts.hpp"

namespace orvik {

// The sidebar's fixed words for its QML.
class SidebarWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  SidebarWords() : WordTable(this, sundrelane::SidebarTexts::words()) {}
};

}  // namespace orvik
