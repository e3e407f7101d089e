/*
 * Checks how a flat list of page summaries becomes a tree of folders and pages. Path components
 * before the last turn into nested folder nodes, and the page hangs below them under its title.
 * Folder ids carry the prefix "folder:", which keeps a folder apart from a page with the same
 * path. The larger cases compare trees as indented lines, so one comparison covers order, nesting,
 * names and page counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/PageTree.hpp"

namespace page_tree_tests {

using namespace sundrelane;

namespace {

// Without a title the slug of the path stands in, so such pages sort by their last component. It
// has to be read before the id is moved into the result.
PageSummary summary(std::string_view path, std::string title = {}) {
  PageID id = PageID::fromPath(path);
  if (title.empty()) title = id.slug();
  return {std::move(id), std::move(title), Date{}};
}

// The tree as one line per node, indented two spaces per level: "id (name) [pages]" for a folder,
// "id (name)" for a page.
void describe(const std::vector<PageTreeNode>& nodes, int depth, std::vector<std::string>& lines) {
  for (const PageTreeNode& node : nodes) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += node.id + " (" + node.name + ")";
    // The count takes in pages at any depth: for a/b/c/d, a/b/e and a/f the folder "a" shows 3.
    if (node.isFolder()) line += " [" + std::to_string(node.pageCount()) + "]";
    lines.push_back(line);
    // The node's own line is added before this call, so a parent comes directly before its
    // children.
    describe(node.children, depth + 1, lines);
  }
}

std::vector<std::string> describe(const std::vector<PageTreeNode>& nodes) {
  std::vector<std::string> lines;
  describe(nodes, 0, lines);
  return lines;
}

TEST(PageTree, BuildsFoldersFirstThenPagesSortedWithoutRegardToCase) {
  struct Case {
    const char* name;
    std::vector<PageSummary> summaries;
    std::vector<std::string> tree;
  };
  // In the first nested case "beta" precedes "alpha" because it is a folder. Of the accented
  // titles, e3 becomes "été" and follows "éclair"; left decomposed, it would begin with a plain
  // "e" and come before it.
  const std::vector<Case> cases = {
      {"empty list", {}, {}},
      {"nested folders, any input order",
       {summary("projects/beta/x"), summary("notes"), summary("projects/alpha")},
       {"folder:projects (projects) [2]", "  folder:projects/beta (beta) [1]", "    projects/beta/x (x)",
        "  projects/alpha (alpha)", "notes (notes)"}},
      {"equal lower-cased titles keep their input order",
       {summary("p1", "apple"), summary("p2", "Banana"), summary("p3", "Apple")},
       {"p1 (apple)", "p3 (Apple)", "p2 (Banana)"}},
      {"digits before letters, prefixes first",
       {summary("archive/a"), summary("2024/b"), summary("arch/c")},
       {"folder:2024 (2024) [1]", "  2024/b (b)", "folder:arch (arch) [1]", "  arch/c (c)",
        "folder:archive (archive) [1]", "  archive/a (a)"}},
      {"a page's name is its title, not its file name",
       {summary("ideas/garden-plan", "Garden Plan"), summary("ideas/aardvark", "Zebra")},
       {"folder:ideas (ideas) [2]", "  ideas/garden-plan (Garden Plan)", "  ideas/aardvark (Zebra)"}},
      {"titles compare by scalar after lower-casing and NFC, not by locale",
       {summary("e1", "\xC3\x89" "clair"), summary("e2", "Ezra"), summary("e3", "E\xCC\x81t\xC3\xA9")},
       // "é" (U+00E9) sorts after every ASCII letter; the decomposed "É" of e3 composes to it
       {"e2 (Ezra)", "e1 (\xC3\x89" "clair)", "e3 (E\xCC\x81t\xC3\xA9)"}},
      {"three folder levels",
       {summary("a/b/c/d"), summary("a/b/e"), summary("a/f")},
       {"folder:a (a) [3]", "  folder:a/b (b) [2]", "    folder:a/b/c (c) [1]", "      a/b/c/d (d)",
        "    a/b/e (e)", "  a/f (f)"}},
      {"a folder and a page of one name stay apart",
       {summary("plan"), summary("plan/draft")},
       {"folder:plan (plan) [1]", "  plan/draft (draft)", "plan (plan)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(PageTree::build(c.summaries)), c.tree) << c.name;
}

TEST(PageTree, PageNodesCarryTheirSummaryAndNoChildren) {
  const PageSummary page = summary("projects/alpha", "Alpha");
  const std::vector<PageTreeNode> tree = PageTree::build({page});
  // Stops the test on a wrong size, since the lines below index into the list.
  ASSERT_EQ(tree.size(), 1u);
  ASSERT_EQ(tree[0].children.size(), 1u);
  EXPECT_EQ(tree[0].page, std::nullopt);
  // A page node's id is the bare path, without the folder prefix.
  const PageTreeNode expected{"projects/alpha", "Alpha", page, {}};
  EXPECT_EQ(tree[0].children[0], expected);
  EXPECT_FALSE(expected.isFolder());
  EXPECT_EQ(expected.pageCount(), 1u);
}

TEST(PageTree, FolderIDsListEveryFolderBeforeItsSubFolders) {
  struct Case {
    std::vector<PageSummary> summaries;
    std::vector<std::string> ids;
  };
  // The order is that of the tree, not of the input: "z/a/b" comes first in the list, yet
  // "folder:z" follows the whole branch of "folder:a". Pages add no id.
  const std::vector<Case> cases = {
      {{}, {}},
      {{summary("notes")}, {}},
      {{summary("notes"), summary("projects/alpha"), summary("projects/beta/x")},
       {"folder:projects", "folder:projects/beta"}},
      {{summary("z/a/b"), summary("a/z/y"), summary("a/b/c/d")},
       {"folder:a", "folder:a/b", "folder:a/b/c", "folder:a/z", "folder:z", "folder:z/a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageTree::folderIDs(PageTree::build(c.summaries)), c.ids);
}

}  // namespace

}  // namespace page_tree_tests
