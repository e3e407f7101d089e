#pragma once

#include <string>
#include <vector>

#include "Library/PageSummary.hpp"
#include "Library/PageTreeNode.hpp"

// The folder tree of a section's pages, for the sidebar. Pure functions; any thread.
namespace sundrelane::PageTree {

// The top level of the tree of `summaries`: on each level the folders, then the pages. Folders are named
// by the location components above the pages and sorted by name, pages sorted by title; both compare
// their text lower-cased with Unicode's default (locale-free) mapping and normalised to NFC, by Unicode
// scalar values, a prefix first. Pages with equal sort texts keep their order from `summaries`. Since a
// location has at most four components, the tree has at most three folder levels. Never fails but
// std::bad_alloc.
std::vector<PageTreeNode> build(const std::vector<PageSummary>& summaries);

// The ids of every folder node of `nodes`, depth first, each folder before its sub-folders; pages add
// nothing. The sidebar folds a whole section with them.
std::vector<std::string> folderIDs(const std::vector<PageTreeNode>& nodes);

}  // namespace sundrelane::PageTree
