/*
 * Turns graph counts, nodes, page lists and search index figures into the text the Library's home
 * and index sheet show. Fixed words sit in one table, while the other functions put together a
 * sentence from their arguments and keep no state. Small helpers shared between them handle
 * plurals, section names and page counts, so the same figure reads alike wherever it appears.
 */
#include "Library/LibraryHomeTexts.hpp"

#include <algorithm>

#include "Library/ReaderTexts.hpp"

namespace sundrelane::LibraryHomeTexts {

namespace {

constexpr Word kWords[] = {
    {"legend",
     "Big dots are sections, middle dots folders, small dots pages. Colored lines are [[links]] you wrote. Click a "
     "page to open it."},
    {"zoomIn", "Zoom in"},
    {"zoomOut", "Zoom out"},
    {"fit", "Fit the whole Library"},
    {"recentlyChanged", "Recently changed"},
    {"indexTitle", "Search index"},
    {"lookAgain", "Look again"},
    {"done", "Done"},
    {"indexExplanation",
     "Search reads page titles, tags and text, and conversation titles and messages. It is kept in memory only and "
     "rebuilt from your files each time search opens and after every save."},
    {"notRead", "Not read yet: the folder could not be opened. Check the section in Settings."},
    {"noneLeftOut", "No files left out."},
    {"conversations", "Conversations"},
};

// "<n> <word>" with "s" unless n is exactly one.
std::string counted(std::size_t n, std::string_view word) {
  // Only adds an "s", so `word` must have a regular plural: 0 gives "0 pages", 1 gives "1 page".
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// The view points into the matching workspace's name, so it must not outlive `sections`. An
// unknown identifier gives an empty view.
std::string_view sectionName(const Uuid& id, std::span<const Workspace> sections) {
  const auto found = std::find_if(sections.begin(), sections.end(), [&](const Workspace& w) { return w.id == id; });
  return found == sections.end() ? std::string_view() : std::string_view(found->name);
}

std::size_t pageNodes(const LibraryGraph& graph) {
  return static_cast<std::size_t>(std::count_if(graph.nodes.begin(), graph.nodes.end(), [](const auto& node) {
    return node.kind == LibraryGraph::Kind::page;
  }));
}

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const Word> words() { return kWords; }

// Two sections, five pages and one link read "2 sections · 5 pages · 1 link between pages".
std::string countsLine(const LibraryGraph& graph) {
  const auto sections = static_cast<std::size_t>(std::count_if(
      graph.nodes.begin(), graph.nodes.end(), [](const auto& node) { return node.kind == LibraryGraph::Kind::section; }));
  return counted(sections, "section") + " · " + counted(pageNodes(graph), "page") + " · " +
         counted(graph.linkCount(), "link") + " between pages";
}

std::string accessibleName(const LibraryGraph& graph) {
  return "Library graph with " + std::to_string(pageNodes(graph)) + " pages";
}

std::string caption(const LibraryGraph::Node& node, std::span<const Workspace> sections) {
  const std::string_view section = sectionName(node.sectionID, sections);
  switch (node.kind) {
    case LibraryGraph::Kind::section: return "Section: " + node.title;
    case LibraryGraph::Kind::folder: return std::string(section) + " › " + node.title;
    // Pages leave the switch for the return below it, which also gives the function a result on
    // every path.
    case LibraryGraph::Kind::page: break;
  }
  return node.title + " · " + std::string(section);
}

// Gathers every listed page, sorts them all and then cuts the list, because the newest pages may
// sit in any section. Each entry holds an index into `sections`, so it is only meaningful with
// that same list in the same order.
std::vector<RecentPage> recent(std::span<const Workspace> sections,
                               const std::map<Uuid, std::vector<PageSummary>>& pages, std::size_t limit) {
  std::vector<RecentPage> all;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const auto listed = pages.find(sections[s].id);
    if (listed == pages.end()) continue;
    for (const PageSummary& page : listed->second) all.push_back({s, page});
  }
  // The sort must be stable: pages with equal dates then stay in the order they were gathered, by
  // section and then by page.
  std::stable_sort(all.begin(), all.end(),
                   [](const RecentPage& a, const RecentPage& b) { return a.page.updated > b.page.updated; });
  // Only ever shortens the list; a limit of 0 leaves it empty.
  if (all.size() > limit) all.resize(limit);
  return all;
}

std::string sectionHeading(std::string_view name, std::string_view folder) {
  return std::string(name) + " (folder “" + std::string(folder) + "”)";
}

std::string pagesSearchable(std::size_t pages) { return counted(pages, "page") + " searchable"; }

std::string filesLeftOut(std::size_t files) { return counted(files, "file") + " left out"; }

std::string conversationsLine(std::size_t searchable, std::size_t all) {
  std::string line = std::to_string(searchable) + " searchable";
  // The comparison also guards the unsigned subtraction from wrapping. With 12 searchable of 15,
  // the line ends in "3 locked or hidden, left out on purpose".
  if (all > searchable) line += "; " + std::to_string(all - searchable) + " locked or hidden, left out on purpose";
  return line;
}

std::string lastRebuilt(Date built, std::string_view locale, std::string_view zone) {
  return "Last rebuilt " + ReaderTexts::timeOfDay(built, locale, zone) + ".";
}

}  // namespace sundrelane::LibraryHomeTexts
