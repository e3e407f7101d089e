#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Text.hpp"

// The splitting of text into lower-cased words that the keyword ranking and its word index share, so
// that both read exactly the same words.
namespace sundrelane::WordRuns {

// The kind of each byte, one bit each so that a run's kinds can be or-ed together: 0 an ASCII separator,
// 1 an ASCII letter or digit, 2 part of another scalar, 4 an ASCII separator that lower-casing looks
// through (case-ignorable: ' . : ^ `), so that a capital sigma before one is not the end of its word
// when a letter follows it.
constexpr std::array<std::uint8_t, 256> kByteKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    const bool alphanumeric = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    const bool caseIgnorable = b == '\'' || b == '.' || b == ':' || b == '^' || b == '`';
    kinds[static_cast<std::size_t>(b)] = b >= 0x80 ? 2 : alphanumeric ? 1 : caseIgnorable ? 4 : 0;
  }
  return kinds;
}();

// Shorter words are not keywords.
inline constexpr std::size_t kMinimumCharacters = 4;

inline std::uint8_t kindOf(char c) noexcept { return kByteKinds[static_cast<unsigned char>(c)]; }

// ASCII letters and digits lower-case by setting bit 0x20 (digits have it already).
inline char lowerASCII(char c) noexcept { return static_cast<char>(c | 0x20); }

// Calls `visit(word, characters)` for every run of word characters of `text`, in order: `word` lower-cased
// and in NFC, `characters` its length in characters. Short runs and stop words are passed too; callers
// filter. A run of ASCII letters and digits is offered to `wanted(run)` first and skipped unless it says
// yes, so callers looking for a few words lower-case only the runs that could be one (a caller may also
// take such a run there as it stands, lower-casing it with lowerASCII, and say no).
//
// The text is cut at ASCII separators first, which gives the same words as the full rules over the
// whole text: no case mapping looks across them, and a mark after one belongs to its character. A piece
// of ASCII alone is split at once; one holding any other byte goes through the full rules (lower case,
// characters, letters and numbers by their first scalar, NFC) together with the separator before it,
// so a mark it starts with stays with that separator, and with the case-ignorable separators inside it,
// so a final sigma is told by what follows them.
template <typename Wanted, typename Visit>
void forEachRun(std::string_view text, Wanted&& wanted, Visit&& visit) {
  std::string word;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    if (kindOf(text[i]) == 0) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::uint8_t kinds = 0;
    for (; i < n; ++i) {
      const std::uint8_t kind = kindOf(text[i]);
      if (kind == 0) break;
      kinds |= kind;
    }
    if ((kinds & 2) == 0) {
      // ASCII letters and digits, perhaps with case-ignorable separators between them.
      for (std::size_t at = start; at < i;) {
        if (kindOf(text[at]) != 1) {
          ++at;
          continue;
        }
        const std::size_t from = at;
        while (at < i && kindOf(text[at]) == 1) ++at;
        const std::string_view piece = text.substr(from, at - from);
        if (!wanted(piece)) continue;
        word.assign(piece);
        for (char& ch : word) ch = lowerASCII(ch);
        visit(std::string_view(word), piece.size());
      }
      continue;
    }
    const std::size_t from = start > 0 ? start - 1 : start;  // the separator before, if any
    const std::string lower = Text::lowercased(text.substr(from, i - from));
    const std::vector<std::string_view> characters = Text::characters(lower);
    std::size_t k = 0;
    while (k < characters.size()) {
      const auto isWordCharacter = [](std::string_view character) {
        const char32_t first = Text::firstScalar(character);
        return Text::isLetter(first) || Text::isNumber(first);
      };
      if (!isWordCharacter(characters[k])) {
        ++k;
        continue;
      }
      const std::size_t first = k;
      while (k < characters.size() && isWordCharacter(characters[k])) ++k;
      const char* begin = characters[first].data();
      const char* end = characters[k - 1].data() + characters[k - 1].size();
      const std::string composed = Text::nfc(std::string_view(begin, static_cast<std::size_t>(end - begin)));
      visit(std::string_view(composed), k - first);
    }
  }
}

}  // namespace sundrelane::WordRuns
