#pragma once

#include <QtQml/qqmlregistration.h>

#include "Controls/WordTable.hpp"
#include "Settings/SettingsTexts.hpp"

namespace orvik {

// The settings window's fixed words for its QML.
class SettingsWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  SettingsWords() : WordTable(this, sundrelane::SettingsTexts::words()) {}
};

}  // namespace orvik
