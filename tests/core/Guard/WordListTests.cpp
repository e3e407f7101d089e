#include <gtest/gtest.h>

#include <filesystem>

#include "Guard/WordList.hpp"

namespace word_list_tests {

using namespace sundrelane;

// Every list in the source folder is built into the library, starts with its source and licence, and reads
// back without comment or blank lines.
TEST(WordList, EveryDataFileIsBuiltInWithItsSourceLine) {
  const std::filesystem::path folder = std::filesystem::path(ORVIK_FIXTURES_DIR) / "../../SundrelaneCore/Guard/Data";
  int lists = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string_view text = WordList::embeddedText(name);
    EXPECT_TRUE(text.starts_with("# Source: ")) << text.substr(0, 40);
    EXPECT_NE(text.find("Licence: "), std::string_view::npos);
    for (const std::string& item : WordList::entries(name)) {
      EXPECT_FALSE(item.empty());
      EXPECT_NE(item.front(), '#');
    }
    ++lists;
  }
  EXPECT_GT(lists, 10);
  EXPECT_EQ(WordList::entries("honorifics.txt").front(), "Mr");
  EXPECT_TRUE(WordList::foldedSet("cities.txt").contains("sao paulo"));
  EXPECT_THROW(WordList::entries("no-such-list.txt"), std::invalid_argument);
}

}  // namespace word_list_tests
