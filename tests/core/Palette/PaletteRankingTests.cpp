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

}  // namespace palette_ranking_tests
