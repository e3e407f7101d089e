/*
 * Splits text into word tokens and folds single tokens for comparison. A token holds UTF-16
 * offsets with an exclusive end, so folded() must get the same text that words() scanned.
 */
#include "Guard/WordTokens.hpp"

#include <unicode/uchar.h>

#include "Platform/Text.hpp"

namespace sundrelane::WordTokens {

namespace {

bool isWordScalar(UChar32 c) {
  // Setting bit 0x20 maps A-Z onto a-z: 'A' (0x41) becomes 0x61.
  if (c < 0x80) return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
  // Combining marks count as word scalars, so a letter followed by a separate accent stays in one
  // word.
  return u_isalnum(c) || u_getIntPropertyValue(c, UCHAR_GENERAL_CATEGORY_MASK) & U_GC_M_MASK;
}

bool isJoiner(UChar32 c) { return c == u'\'' || c == u'\u2019' || c == u'-'; }

// The scalar at `at`, read without a call for ASCII, which most text is.
UChar32 scalarAt(const icu::UnicodeString& text, const UChar* units, int32_t at) {
  return units[at] < 0x80 ? units[at] : text.char32At(at);
}

}  // namespace

std::vector<Token> words(const icu::UnicodeString& text, std::size_t limit) {
  std::vector<Token> tokens;
  const UChar* units = text.getBuffer();
  const int32_t length = text.length();
  int32_t i = 0;
  while (i < length && tokens.size() < limit) {
    UChar32 c = scalarAt(text, units, i);
    if (!isWordScalar(c)) {
      i += U16_LENGTH(c);
      continue;
    }
    const int32_t start = i;
    // A joiner stays only between two alphabetic scalars: "don't" is one token, "4-b" gives "4"
    // and "b". Reading i - 1 is in range because the first pass always consumes a word scalar.
    while (i < length) {
      c = scalarAt(text, units, i);
      if (isWordScalar(c)) {
        i += U16_LENGTH(c);
      } else if (isJoiner(c) && i + 1 < length && u_isalpha(text.char32At(i + 1)) && u_isalpha(text.char32At(i - 1))) {
        i += 1;
      } else {
        break;
      }
    }
    tokens.push_back(Token{start, i});
  }
  return tokens;
}

std::string folded(const icu::UnicodeString& text, Token token) {
  std::string ascii;
  ascii.reserve(static_cast<std::size_t>(token.end - token.start));
  for (int32_t i = token.start; i < token.end; ++i) {
    const char16_t unit = text.charAt(i);
    if (unit >= 0x80) {
      // One non-ASCII unit discards the ASCII prefix and folds the whole word again.
      icu::UnicodeString word(text, token.start, token.end - token.start);
      return Text::fold(Text::fromUnicodeString(word));
    }
    ascii.push_back(static_cast<char>(unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit));
  }
  return ascii;
}

}  // namespace sundrelane::WordTokens
