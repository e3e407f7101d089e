#pragma once

#include <QtQml/qqmlregistration.h>

#include "ChatScreen/ChatPageTexts.hpp"
#include "Controls/WordTable.hpp"

namespace orvik {

// The chat page's fixed words for its QML.
class ChatWords : public orvik::WordTable {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  ChatWords() : WordTable(this, sundrelane::ChatPageTexts::words()) {}
};

}  // namespace orvik
