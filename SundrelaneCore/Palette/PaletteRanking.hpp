#pragma once

#include <string>
#include <string_view>

namespace sundrelane {

// How the command palette ranks what it finds.
struct PaletteRanking {
  // `text` folded for matching, independent of any locale: case folded, diacritics removed (non-spacing marks
  // after canonical decomposition) and full- and half-width forms made ordinary; then, character by
  // character, the apostrophes ' ‘ ’ are dropped and every character that is neither a letter nor a number
  // becomes one space. Spaces are neither collapsed nor trimmed: "Don’t Stop—Now" gives "dont stop now".
  // Pure; any thread.
  static std::string fold(std::string_view text);

  // The stem of a word or tag: the first of "ations", "ation", "ings", "ing", "ies", "es", "ed", "s", "e"
  // that ends `text` and leaves more than 3 characters is removed ("ies" becomes "y"); otherwise `text`
  // unchanged. Letter case is kept. Pure; any thread.
  static std::string stem(std::string_view text);
};

}  // namespace sundrelane
