#pragma once

#include <QtQml/qqmlregistration.h>

#include "ChatScreen/SidePanelTexts.hpp"
#include "Controls/WordTable.hpp"

namespace orvik {

// The side panel's fixed words for its QML.
class SidePanelWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  SidePanelWords() : WordTable(this, sundrelane::SidePanelTexts::words()) {}
};

}  // namespace orvik
