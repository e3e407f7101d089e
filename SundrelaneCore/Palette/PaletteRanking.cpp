#include "Palette/PaletteRanking.hpp"

#include <array>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

// Full-width and half-width forms replaced by their ordinary characters; nothing else of compatibility
// decomposition (ligatures, superscripts, circled digits) is applied.
std::string widthFolded(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  std::string out;
  out.reserve(text.size());
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t begin = offset;
    const char32_t scalar = Text::nextScalar(text, offset);
    const auto type = u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_DECOMPOSITION_TYPE);
    icu::UnicodeString mapped;
    if (U_SUCCESS(status) && (type == U_DT_WIDE || type == U_DT_NARROW) &&
        nfkc->getRawDecomposition(static_cast<UChar32>(scalar), mapped)) {
      out += Text::fromUnicodeString(mapped);
    } else {
      out.append(text.substr(begin, offset - begin));
    }
  }
  return out;
}

}  // namespace

std::string PaletteRanking::fold(std::string_view text) {
  const std::string folded = Text::fold(widthFolded(text));
  std::string out;
  out.reserve(folded.size());
  for (std::string_view character : Text::characters(folded)) {
    const char32_t first = Text::firstScalar(character);
    if (first == U'\'' || first == U'\u2018' || first == U'\u2019') continue;
    if (Text::isLetter(first) || Text::isNumber(first))
      out.append(character);
    else
      out += ' ';
  }
  return out;
}

std::string PaletteRanking::stem(std::string_view text) {
  static constexpr std::array<std::string_view, 9> kSuffixes{"ations", "ation", "ings", "ing", "ies",
                                                             "es",     "ed",    "s",    "e"};
  for (std::string_view suffix : kSuffixes) {
    if (!text.ends_with(suffix)) continue;
    const std::string_view rest = text.substr(0, text.size() - suffix.size());
    if (Text::characterCount(rest) <= 3) continue;
    return std::string(rest) + (suffix == "ies" ? "y" : "");
  }
  return std::string(text);
}

}  // namespace sundrelane
