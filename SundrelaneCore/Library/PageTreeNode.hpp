#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Library/PageSummary.hpp"

namespace sundrelane {

// One node of a section's page tree as the sidebar shows it: a folder with its contents, or a page.
// Identified by `id`. A value; two nodes are equal when all fields are, children compared in order.
struct PageTreeNode {
  // A folder: "folder:" followed by the folder's path from the section root (‘folder:projects/beta’).
  // A page: its location's path (‘projects/beta/x’).
  std::string id;
  // A folder: its own name (one location component). A page: the page's title.
  std::string name;
  // The page; nothing for a folder.
  std::optional<PageSummary> page;
  // A folder's contents in display order (folders first, then pages); always empty for a page.
  std::vector<PageTreeNode> children;

  bool isFolder() const noexcept { return !page.has_value(); }

  // 1 for a page; for a folder, the number of pages anywhere below it.
  std::size_t pageCount() const noexcept {
    if (!isFolder()) return 1;
    std::size_t count = 0;
    for (const PageTreeNode& child : children) count += child.pageCount();
    return count;
  }

  bool operator==(const PageTreeNode&) const = default;
};

}  // namespace sundrelane
