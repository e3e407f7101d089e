/*
 * Checks how FileChoice turns a typed name into the path to save to, or refuses it with nullopt,
 * and the exact wording of its messages.
 */
#include <gtest/gtest.h>

#include "Navigation/FileChoice.hpp"

namespace file_choice_tests {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

TEST(FileChoice, ATypedNameBecomesTheFileSavedWithTheKindsExtension) {
  struct Case {
    const char* typed;
    const char* extension;
    std::optional<fs::path> expected;
  };
  const fs::path folder = "/home/ana/Documents";
  // The name is trimmed before it is judged, so three blanks count as empty and are refused. The
  // extension is added unless the name already ends in it, whatever the letter case, and an empty
  // extension adds nothing, not even a dot.
  const Case cases[] = {
      {"Memo", ".pdf", folder / "Memo.pdf"},
      {"Memo.pdf", ".pdf", folder / "Memo.pdf"},
      {"Memo.PDF", ".pdf", folder / "Memo.PDF"},           // the extension in another letter case is kept
      {"  Memo  ", ".pdf", folder / "Memo.pdf"},           // blanks at the ends go
      {"Memo.md", ".pdf", folder / "Memo.md.pdf"},         // the kind saved decides the extension
      {"Résumé 2026", ".docx", folder / "Résumé 2026.docx"},
      {"notes", "", folder / "notes"},
      {"", ".pdf", std::nullopt},
      {"   ", ".pdf", std::nullopt},
      {".", ".pdf", std::nullopt},
      {"..", ".pdf", std::nullopt},
      {"a/b", ".pdf", std::nullopt},                      // never a path into another folder
      {"/etc/passwd", ".pdf", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FileChoice::savedFile(folder, c.typed, c.extension), c.expected) << c.typed;
  // The length 3 carries the NUL into the call. Without it the view would end at the NUL and "a"
  // would pass as a good name.
  EXPECT_EQ(FileChoice::savedFile(folder, std::string_view("a\0b", 3), ".pdf"), std::nullopt);
}

TEST(FileChoice, SaysWhatItAsks) {
  EXPECT_EQ(FileChoice::replaceQuestion("Memo.pdf"), "\u201CMemo.pdf\u201D already exists. Do you want to replace it?");
  EXPECT_EQ(FileChoice::folderNotMade("Notes", "Permission denied"),
            "Couldn\u2019t make the folder \u201CNotes\u201D: Permission denied");
  // Folder names are trimmed and may not hold a slash, like file names, but get no extension.
  EXPECT_EQ(FileChoice::folderName(" Journal "), "Journal");
  EXPECT_EQ(FileChoice::folderName("a/b"), std::nullopt);
}

}  // namespace

}  // namespace file_choice_tests
