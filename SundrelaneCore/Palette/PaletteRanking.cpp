#include "Palette/PaletteRanking.hpp"

#include <array>

#include "Platform/Text.hpp"

namespace sundrelane {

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
