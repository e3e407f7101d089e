#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <unicode/unistr.h>

namespace sundrelane::WordTokens {

// One word of a text: a run of letters and digits, with apostrophes and hyphens that stand between two
// letters kept inside ("O'Brien", "Jean-Luc"). Positions are UTF-16 code units.
struct Token {
  int32_t start = 0;
  int32_t end = 0;
};

// The first `limit` words of `text` in order. Never throws but std::bad_alloc. Any thread.
std::vector<Token> words(const icu::UnicodeString& text, std::size_t limit = SIZE_MAX);

// The word folded for look-ups (lower case without diacritics, as Text::fold; plain ASCII is only
// lower-cased).
std::string folded(const icu::UnicodeString& text, Token token);

}  // namespace sundrelane::WordTokens
