/*
 * Turns a section's page tree into the flat rows a list shows, and builds the text keys under
 * which folds are remembered. The walk is depth first: a folder's row goes in before its contents,
 * and its page count is filled in once they have been counted. Both the fold test and
 * allFolderKeys build their keys with folderKey, so a change to the key text must be made there
 * alone.
 */
#include "Navigation/LibraryTreeRows.hpp"

#include "Library/PageTree.hpp"

namespace sundrelane::LibraryTreeRows {
namespace {

// Appends the rows of one level and returns the pages counted in it, so each count is taken once.
std::size_t appendLevel(const std::vector<PageTreeNode>& nodes, std::string_view sectionID,
                        const std::set<std::string, std::less<>>& collapsed, bool expandAll, int depth,
                        std::vector<Row>& rows) {
  std::size_t pages = 0;
  for (const PageTreeNode& node : nodes) {
    if (!node.isFolder()) {
      rows.push_back(Row{&node, depth, false, {}, 1});
      ++pages;
      continue;
    }
    // An index is kept instead of a reference because the recursive call appends to `rows`, which
    // may move its elements.
    const std::size_t at = rows.size();
    std::string key = folderKey(sectionID, node.id);
    const bool open = expandAll || !collapsed.contains(key);
    rows.push_back(Row{&node, depth, open, std::move(key), 0});
    std::size_t below = 0;
    if (open) {
      below = appendLevel(node.children, sectionID, collapsed, expandAll, depth + 1, rows);
    } else {
      // A folded folder adds no rows for its contents, so the node itself supplies the count.
      below = node.pageCount();
    }
    rows[at].pageCount = below;
    pages += below;
  }
  return pages;
}

}  // namespace

std::string sectionKey(std::string_view sectionID) { return "ws-" + std::string(sectionID); }

std::string folderKey(std::string_view sectionID, std::string_view nodeID) {
  return "folder-" + std::string(sectionID) + "-" + std::string(nodeID);
}

std::vector<Row> visible(const std::vector<PageTreeNode>& nodes, std::string_view sectionID,
                         const std::set<std::string, std::less<>>& collapsed, bool expandAll) {
  std::vector<Row> rows;
  appendLevel(nodes, sectionID, collapsed, expandAll, 0, rows);
  return rows;
}

std::vector<std::string> allFolderKeys(const std::vector<PageTreeNode>& nodes, std::string_view sectionID) {
  std::vector<std::string> keys;
  for (const std::string& id : PageTree::folderIDs(nodes)) keys.push_back(folderKey(sectionID, id));
  return keys;
}

}  // namespace sundrelane::LibraryTreeRows
