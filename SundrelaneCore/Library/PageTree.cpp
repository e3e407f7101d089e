/*
 * Builds the nested folder tree from a flat page list and collects its folder ids. build passes
 * pointers to level, which splits them into pages and folder groups, sorts both and calls itself
 * for each group. The pointers into the caller's list serve only during that call, as the nodes
 * hold copies.
 */
#include "Library/PageTree.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

#include "Platform/Text.hpp"

namespace sundrelane::PageTree {
namespace {

// The text two names are ordered by: lower-cased without locale, then NFC. UTF-8 bytes compare in the
// order of the scalars they encode, so plain string comparison is scalar order.
std::string sortKey(std::string_view text) { return Text::nfc(Text::lowercased(text)); }

// The indices 0..<keys.size() in the stable order of their keys.
std::vector<std::size_t> stableOrder(const std::vector<std::string>& keys) {
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Only the keys are compared, so indices with equal keys stay in rising order, which is the
  // input order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

// `depth` counts the components already used up by the enclosing folders, and `prefix` is those
// components joined by "/".
std::vector<PageTreeNode> level(const std::vector<const PageSummary*>& summaries, std::size_t depth,
                                const std::string& prefix) {
  std::vector<const PageSummary*> pages;
  std::vector<std::string> groupNames;  // in order of first appearance
  std::vector<std::vector<const PageSummary*>> groups;
  for (const PageSummary* summary : summaries) {
    const std::vector<std::string>& components = summary->pageID.components;
    // With one component left, the page belongs on this level. {projects, beta, x} is grouped at
    // depths 0 and 1 and becomes a page at depth 2, where 3 <= 3.
    if (components.size() <= depth + 1) {
      pages.push_back(summary);
      continue;
    }
    const std::string& name = components[depth];
    // Names are matched exactly: "Beta" and "beta" are two folders whose sort keys tie, so they
    // keep their order of first appearance. groupNames and groups must grow together, as one
    // position serves both.
    const auto found = std::find(groupNames.begin(), groupNames.end(), name);
    if (found == groupNames.end()) {
      groupNames.push_back(name);
      groups.push_back({summary});
    } else {
      groups[static_cast<std::size_t>(found - groupNames.begin())].push_back(summary);
    }
  }

  std::vector<PageTreeNode> nodes;
  nodes.reserve(groups.size() + pages.size());

  std::vector<std::string> keys;
  keys.reserve(groupNames.size());
  for (const std::string& name : groupNames) keys.push_back(sortKey(name));
  for (const std::size_t index : stableOrder(keys)) {
    const std::string& name = groupNames[index];
    std::string path = prefix.empty() ? name : prefix + "/" + name;
    std::vector<PageTreeNode> children = level(groups[index], depth + 1, path);
    nodes.push_back({"folder:" + path, name, std::nullopt, std::move(children)});
  }

  // The folder keys must go first, since stableOrder returns one index per key and these indices
  // address `pages`.
  keys.clear();
  for (const PageSummary* page : pages) keys.push_back(sortKey(page->title));
  for (const std::size_t index : stableOrder(keys)) {
    const PageSummary& page = *pages[index];
    // Without the "folder:" prefix, a page's id can't clash with that of a folder at the same
    // path.
    nodes.push_back({page.pageID.path(), page.title, page, {}});
  }
  return nodes;
}

void appendFolderIDs(const std::vector<PageTreeNode>& nodes, std::vector<std::string>& ids) {
  for (const PageTreeNode& node : nodes) {
    if (!node.isFolder()) continue;
    ids.push_back(node.id);
    appendFolderIDs(node.children, ids);
  }
}

}  // namespace

std::vector<PageTreeNode> build(const std::vector<PageSummary>& summaries) {
  std::vector<const PageSummary*> all;
  all.reserve(summaries.size());
  for (const PageSummary& summary : summaries) all.push_back(&summary);
  return level(all, 0, "");
}

std::vector<std::string> folderIDs(const std::vector<PageTreeNode>& nodes) {
  std::vector<std::string> ids;
  appendFolderIDs(nodes, ids);
  return ids;
}

}  // namespace sundrelane::PageTree
