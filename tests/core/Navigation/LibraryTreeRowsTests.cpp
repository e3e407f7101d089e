/*
 * Checks how LibraryTreeRows flattens a page tree into the rows to show, given a section and the
 * set of folder keys that are folded. The helper tree builds one small library, and describe turns
 * rows into short texts so that depth, order, counts and folds are compared together. The single
 * test then folds more and more of the same tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/PageTree.hpp"
#include "Navigation/LibraryTreeRows.hpp"

namespace library_tree_rows_tests {

using namespace sundrelane;

namespace {

std::vector<PageTreeNode> tree() {
  std::vector<PageSummary> pages;
  // The paths are out of order and share one default date, so the order of the expected rows can
  // come neither from this list nor from the dates.
  for (const char* path : {"projects/beta/plan", "projects/beta/notes", "projects/alpha", "home", "recipes/soup"})
    pages.push_back({PageID::fromPath(path), PageID::fromPath(path).slug(), Date{}});
  return PageTree::build(pages);
}

// "depth id [pages] +/-" per row: + an open folder, - a folded one.
std::vector<std::string> describe(const std::vector<LibraryTreeRows::Row>& rows) {
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string line = std::to_string(row.depth) + " " + row.node->id;
    if (row.node->isFolder()) line += " [" + std::to_string(row.pageCount) + "] " + (row.open ? "+" : "-");
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(LibraryTreeRows, FoldedFoldersHideTheirContentButKeepTheirCounts) {
  const std::vector<PageTreeNode> nodes = tree();
  const std::string section = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  std::set<std::string, std::less<>> collapsed;
  // Folders come before pages at each level. A count covers the pages at every depth below the
  // folder: projects has 3, two in beta and alpha itself.
  EXPECT_EQ(describe(LibraryTreeRows::visible(nodes, section, collapsed)),
            (std::vector<std::string>{"0 folder:projects [3] +", "1 folder:projects/beta [2] +", "2 projects/beta/notes",
                                      "2 projects/beta/plan", "1 projects/alpha", "0 folder:recipes [1] +",
                                      "1 recipes/soup", "0 home"}));

  collapsed.insert(LibraryTreeRows::folderKey(section, "folder:projects/beta"));
  // Spells the key out by hand instead of calling folderKey, so a change in the key's format shows
  // up here.
  collapsed.insert("folder-" + section + "-folder:recipes");
  collapsed.insert("folder-another-section-folder:projects");  // another section's key has no effect here
  EXPECT_EQ(describe(LibraryTreeRows::visible(nodes, section, collapsed)),
            (std::vector<std::string>{"0 folder:projects [3] +", "1 folder:projects/beta [2] -", "1 projects/alpha",
                                      "0 folder:recipes [1] -", "0 home"}));
  // The last argument opens all folders whatever the set holds, so the result must equal that of
  // an empty set.
  EXPECT_EQ(LibraryTreeRows::visible(nodes, section, collapsed, true), LibraryTreeRows::visible(nodes, section, {}))
      << "expanding all ignores the folds";

  const auto keys = LibraryTreeRows::allFolderKeys(nodes, section);
  // Despite its name, this set is passed as the folded folders. It also holds the key of
  // projects/beta, whose row is gone because the folder above it is folded.
  const std::set<std::string, std::less<>> revealed(keys.begin(), keys.end());
  EXPECT_EQ(describe(LibraryTreeRows::visible(nodes, section, revealed)),
            (std::vector<std::string>{"0 folder:projects [3] -", "0 folder:recipes [1] -", "0 home"}));
  EXPECT_EQ(LibraryTreeRows::sectionKey(section), "ws-" + section);
}

}  // namespace library_tree_rows_tests
