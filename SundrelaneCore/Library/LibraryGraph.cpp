/*
 * Builds the Library's graph in two passes. The first adds nodes and structure edges section by
 * section, registers the keys each page answers to and sets its link targets aside; the second
 * turns those targets into link edges once every key is known. Nodes are referred to by their
 * index in the node list, which only grows during the build. Edges gather in a set that drops
 * repeats and are sorted at the end.
 */
#include "Library/LibraryGraph.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace sundrelane {
namespace {

using KeyMap = std::unordered_map<std::string, std::size_t>;

struct PendingLinks {
  std::size_t page;
  Uuid section;
  const std::vector<std::string>* targets;  // the page's scan entry's links; the sections outlive the build
};

// The maps only answer look-ups; nothing that decides the result iterates over them, so the graph does
// not depend on hashing.
class Builder {
 public:
  std::size_t add(LibraryGraph::Node node) {
    // The next free index is offered as the value; if the identifier is already known, its old
    // index is returned and the new node is dropped.
    const auto [slot, inserted] = indexByID_.try_emplace(node.id, graph_.nodes.size());
    if (inserted) graph_.nodes.push_back(std::move(node));
    return slot->second;
  }

  void connect(std::size_t a, std::size_t b, bool isLink) {
    // Ordering the ends makes a link and its reverse the same edge: connect(7, 3, true) and
    // connect(3, 7, true) both store {3, 7, true}.
    edges_.insert({std::min(a, b), std::max(a, b), isLink});
  }

  void addSection(const LibraryGraph::Section& section) {
    const std::string sectionText = section.id.string();
    const std::size_t sectionNode =
        add({"s:" + sectionText, LibraryGraph::Kind::section, section.name, section.id, std::nullopt});
    KeyMap& sectionKeys = keysBySection_[section.id];

    for (const auto& entry : section.pages) {
      const PageID& pageID = entry->summary.pageID;
      const std::vector<std::string>& components = pageID.components;

      std::size_t parent = sectionNode;
      std::string folderPath;
      // Stops before the last component, which is the page itself. For a/b/page it makes folders
      // "a" and "a/b", each hung under the one before. Writing the bound as i + 1 also avoids
      // wrapping on an empty list.
      for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        if (i > 0) folderPath += '/';
        folderPath += components[i];
        const std::size_t folder = add({"f:" + sectionText + ":" + folderPath, LibraryGraph::Kind::folder,
                                        components[i], section.id, std::nullopt});
        connect(parent, folder, false);
        parent = folder;
      }

      const std::size_t page = add({"p:" + sectionText + ":" + pageID.path(), LibraryGraph::Kind::page,
                                    entry->summary.title, section.id, pageID});
      connect(parent, page, false);

      // try_emplace leaves an existing owner in place, so the first page keeps a key. The section
      // map copies the key before the global map moves it away.
      for (std::string key : {pageID.slug(), PageID::slugify(entry->summary.title)}) {
        if (key.empty()) continue;
        sectionKeys.try_emplace(key, page);
        globalKeys_.try_emplace(std::move(key), page);
      }
      // Resolved later, since a link may name a page that has not been added yet.
      pending_.push_back({page, section.id, &entry->links});
    }
  }

  void resolveLinks() {
    for (const PendingLinks& links : pending_) {
      // addSection creates this map even for a section without pages, so the look-up always
      // succeeds.
      const KeyMap& sectionKeys = keysBySection_.at(links.section);
      for (const std::string& target : *links.targets) {
        std::size_t other;
        if (const auto own = sectionKeys.find(target); own != sectionKeys.end())
          other = own->second;
        else if (const auto any = globalKeys_.find(target); any != globalKeys_.end())
          other = any->second;
        else
          continue;
        if (other != links.page) connect(links.page, other, true);
      }
    }
  }

  LibraryGraph finish() && {
    // The nodes grew one by one; the graph is kept for as long as the Library is open.
    graph_.nodes.shrink_to_fit();
    graph_.edges.assign(edges_.begin(), edges_.end());
    // The set's iteration order is unspecified; sorting is what makes equal input give equal edge
    // lists.
    std::sort(graph_.edges.begin(), graph_.edges.end());
    return std::move(graph_);
  }

 private:
  LibraryGraph graph_;
  std::unordered_map<std::string, std::size_t> indexByID_;
  std::unordered_set<LibraryGraph::Edge> edges_;
  std::unordered_map<Uuid, KeyMap> keysBySection_;
  KeyMap globalKeys_;
  std::vector<PendingLinks> pending_;
};

}  // namespace

LibraryGraph LibraryGraph::build(const std::vector<Section>& sections) {
  Builder builder;
  for (const Section& section : sections) builder.addSection(section);
  builder.resolveLinks();
  return std::move(builder).finish();
}

std::size_t LibraryGraph::linkCount() const noexcept {
  return static_cast<std::size_t>(std::count_if(edges.begin(), edges.end(), [](const Edge& e) { return e.isLink; }));
}

}  // namespace sundrelane
