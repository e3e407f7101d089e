#pragma once

#include <string>
#include <string_view>

namespace sundrelane {

// How the command palette ranks what it finds.
struct PaletteRanking {
  // The stem of a word or tag: the first of "ations", "ation", "ings", "ing", "ies", "es", "ed", "s", "e"
  // that ends `text` and leaves more than 3 characters is removed ("ies" becomes "y"); otherwise `text`
  // unchanged. Letter case is kept. Pure; any thread.
  static std::string stem(std::string_view text);
};

}  // namespace sundrelane
