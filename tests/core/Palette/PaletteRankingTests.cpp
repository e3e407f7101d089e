#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Palette/PaletteRanking.hpp"

namespace palette_ranking_tests {

using sundrelane::PaletteRanking;

TEST(PaletteRanking, StemRemovesTheFirstFittingSuffix) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"translations", "transl"}, {"creation", "creation"},       {"recordings", "record"}, {"cooking", "cook"},
      {"stories", "story"},       {"boxes", "boxe"},         {"booked", "book"},       {"films", "film"},
      {"recipe", "recip"},        {"sing", "sing"},         {"ties", "ties"},         {"uses", "uses"},
      {"Books", "Book"},          {"BOOKS", "BOOKS"},       {"", ""},                 {"café", "café"},
      {"éééés", "éééé"},          {"bus", "bus"},           {"trees", "tree"},
  };
  for (const auto& [text, stem] : cases) EXPECT_EQ(PaletteRanking::stem(text), stem) << text;
}

TEST(PaletteRanking, FoldLowersStripsAndSpacesOutPunctuation) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Don’t Stop—Now", "dont stop now"},
      {"Café Ｎｏｔｅｓ", "cafe notes"},        // full-width letters
      {"ｶﾀｶﾅ ＡＢＣ１２３", "カタカナ abc123"},  // half-width katakana, full-width digits
      {"Straße", "strasse"},
      {"ΟΔΟΣ", "οδοσ"},  // case folding, not lower-casing: no final sigma
      {"rock'n'roll", "rocknroll"},
      {"‘quoted’", "quoted"},
      {"“double”", " double "},
      {"a--b", "a  b"},  // runs of spaces are kept
      {"  x  ", "  x  "},
      {"e\u0301te\u0301", "ete"},
      {"x²", "x²"},  // a superscript digit is a number and keeps its form
      {"C++ & Qt", "c     qt"},
      {"👍🏽 ok", "  ok"},  // an emoji with its modifier is one character, so one space
      {"", ""},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(PaletteRanking::fold(text), folded) << text;
}

}  // namespace palette_ranking_tests
