#pragma once

#include <string_view>

namespace sundrelane {

// One fixed word or sentence of a screen: the key its QML asks by, and the text the user reads. Each
// screen's texts module keeps a table of them, so that every sentence lives in C++ beside the ones that
// are worked out.
struct Word {
  std::string_view key;
  std::string_view text;
};

}  // namespace sundrelane
