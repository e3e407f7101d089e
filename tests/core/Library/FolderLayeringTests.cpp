#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace folder_layering_tests {

namespace fs = std::filesystem;

namespace {

const fs::path kCore = fs::path(ORVIK_FIXTURES_DIR) / ".." / ".." / "SundrelaneCore";

// The includes of every source file of `folder` that name a header of `other`.
std::vector<std::string> includesOf(const std::string& folder, const std::string& other) {
  std::vector<std::string> found;
  const std::string needle = "#include \"" + other + "/";
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kCore / folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line))
      if (line.starts_with(needle)) found.push_back(entry.path().filename().string() + ": " + line);
  }
  return found;
}

// A folder never includes one that builds on it, so the two never form a circle.
TEST(FolderLayering, LowerFoldersIncludeNothingOfTheFoldersAboveThem) {
  struct Case {
    const char* lower;
    const char* upper;  // includes the lower folder
  };
  const Case cases[] = {
      {"Library", "Documents"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fs::is_directory(kCore / c.lower)) << kCore / c.lower;
    EXPECT_FALSE(includesOf(c.upper, c.lower).empty()) << c.upper << " builds on " << c.lower;
    EXPECT_EQ(includesOf(c.lower, c.upper), std::vector<std::string>{}) << c.lower << " includes " << c.upper;
  }
}

}  // namespace

}  // namespace folder_layering_tests
