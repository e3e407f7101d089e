#pragma once

#include <QtQml/qqmlregistration.h>

#include "Agent/AgentTexts.hpp"
#include "Controls/WordTable.hpp"

namespace orvik {

// The agent sheet's fixed words for its QML.
class AgentWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  AgentWords() : WordTable(this, sundrelane::AgentTexts::words()) {}
};

}  // namespace orvik
