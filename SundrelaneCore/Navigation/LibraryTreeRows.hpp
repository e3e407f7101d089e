#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Library/PageTreeNode.hpp"

// The rows the sidebar's Library tree shows for one section, as one flat list, so that a view can show
// them as a list model and change only the rows a fold adds or removes. Pure functions; any thread.
namespace sundrelane::LibraryTreeRows {

// One visible row: a folder (open or folded) or a page, at its depth below the section's top level.
struct Row {
  const PageTreeNode* node = nullptr;  // into the tree given to `visible`, which must outlive the rows
  int depth = 0;
  bool open = false;                   // folders only
  std::string foldKey;                 // folders only: their key in the fold set
  std::size_t pageCount = 0;           // pages anywhere below a folder; 1 for a page

  bool operator==(const Row&) const = default;
};

// The fold-set key of a section: "ws-" and the section's id text.
std::string sectionKey(std::string_view sectionID);

// The fold-set key of a folder node: "folder-", the section's id text, "-" and the node's id.
std::string folderKey(std::string_view sectionID, std::string_view nodeID);

// The rows of `nodes` (a section's tree) in display order: each folder, then its contents when it is
// open, that is when `expandAll` or its key is not in `collapsed`. Whether the section itself is folded is
// the caller's test (`sectionKey`).
std::vector<Row> visible(const std::vector<PageTreeNode>& nodes, std::string_view sectionID,
                         const std::set<std::string, std::less<>>& collapsed, bool expandAll = false);

// The keys that fold every folder of `nodes`, as revealing the Library adds them.
std::vector<std::string> allFolderKeys(const std::vector<PageTreeNode>& nodes, std::string_view sectionID);

}  // namespace sundrelane::LibraryTreeRows
