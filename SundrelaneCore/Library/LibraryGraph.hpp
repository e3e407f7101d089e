#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Library/LibraryScan.hpp"
#include "Library/PageID.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// The map of the whole Library: one node per section, per folder and per page, joined by structure edges
// (section to folder, folder to sub-folder, section or folder to page) and by link edges between pages
// that name each other in ‘[[page]]’ links.
//
// A value: pure functions only, any thread. Two graphs are equal when their nodes and edges are equal,
// element by element; `build` gives equal graphs for equal input, so a caller can skip a new layout
// when nothing changed.
struct LibraryGraph {
  // In this order.
  enum class Kind { section, folder, page };

  // Identifiers, with the section identifier in its upper-case 36-character text form:
  //   section  "s:<section>"                    title: the section's name
  //   folder   "f:<section>:<a>/<b>"             title: the folder's own component (‘b’)
  //   page     "p:<section>:<a>/<b>/<page>"      title: the page's title from its summary
  struct Node {
    std::string id;  // unique within a graph
    Kind kind = Kind::section;
    std::string title;
    Uuid sectionID;                 // for a section node, its own identifier
    std::optional<PageID> pageID;   // page nodes only

    bool operator==(const Node&) const = default;
  };

  // An undirected edge, stored once with `from` < `to` (indices into `nodes`).
  struct Edge {
    std::size_t from = 0;
    std::size_t to = 0;
    bool isLink = false;  // true between two linked pages, false for a structure edge

    bool operator==(const Edge&) const = default;
    auto operator<=>(const Edge&) const = default;
  };

  // The input for one Library section: its identifier, name and the usable pages of its latest scan
  // (shared with the scan, so building copies no page text). Every entry must be non-null.
  struct Section {
    Uuid id;
    std::string name;
    std::vector<std::shared_ptr<const PageSearchEntry>> pages;
  };

  std::vector<Node> nodes;  // in creation order: each section node, then its folders and pages as met
  std::vector<Edge> edges;  // ascending by `from`, then by `to`; never the same edge twice

  // The graph of `sections`, in their order and their pages' order. A node whose identifier was already
  // made (the same section or page given twice) is not made again; the first keeps its fields.
  //
  // A page registers two keys, the last component of its location and the slug of its title; the first
  // page in build order owns a key. A link target (of the entry's `links`) names the page
  // owning that key in the linking page's own section, else in any section; a link to a page that does not
  // exist, or to the linking page itself, draws nothing. When the own section answers with the linking
  // page itself, other sections are not asked.
  //
  // Costs about one map look-up per node, key and link target, and one sort of the edges.
  static LibraryGraph build(const std::vector<Section>& sections);

  // The number of link edges.
  std::size_t linkCount() const noexcept;

  bool operator==(const LibraryGraph&) const = default;
};

}  // namespace sundrelane

template <>
struct std::hash<sundrelane::LibraryGraph::Edge> {
  std::size_t operator()(const sundrelane::LibraryGraph::Edge& edge) const noexcept {
    return (edge.from * 0x9E3779B97F4A7C15ULL) ^ (edge.to << 1) ^ static_cast<std::size_t>(edge.isLink);
  }
};
