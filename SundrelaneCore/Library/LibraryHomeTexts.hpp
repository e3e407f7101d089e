#pragma once

// The words and worked-out sentences of the Library's home (its counts, the graph's captions, the recently
// changed pages) and of the search index sheet.
// Pure functions; any thread. Never throw but std::bad_alloc.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Library/LibraryGraph.hpp"
#include "Library/PageSummary.hpp"
#include "Library/Workspace.hpp"
#include "Platform/Words.hpp"

namespace sundrelane::LibraryHomeTexts {

// The fixed words of the home and the sheet, by the keys their QML reads.
std::span<const Word> words();

// "<n> section(s) · <n> page(s) · <n> link(s) between pages" of the graph; folders are not counted.
std::string countsLine(const LibraryGraph& graph);

// The canvas's accessible name: "Library graph with <n> pages", "pages" for any count.
std::string accessibleName(const LibraryGraph& graph);

// The hover caption of `node`, named with its section in `sections` (an empty name when it is not listed):
// "Section: <title>", "<section> › <title>" for a folder, "<title> · <section>" for a page.
std::string caption(const LibraryGraph::Node& node, std::span<const Workspace> sections);

// One page of the recently changed list: its section's position in the list of sections, and its summary.
struct RecentPage {
  std::size_t section = 0;
  PageSummary page;
  bool operator==(const RecentPage&) const = default;
};

// The `limit` pages changed last, newest first, over the sections in list order (a section without pages
// listed gives none). Equal dates keep section order, then the section's own page order.
std::vector<RecentPage> recent(std::span<const Workspace> sections,
                               const std::map<Uuid, std::vector<PageSummary>>& pages, std::size_t limit = 5);

// The search index sheet: a section's heading, "<name> (folder “<folder>”)".
std::string sectionHeading(std::string_view name, std::string_view folder);
// "1 page searchable", "<n> pages searchable".
std::string pagesSearchable(std::size_t pages);
// "1 file left out", "<n> files left out".
std::string filesLeftOut(std::size_t files);
// "<s> searchable", followed by "; <h> locked or hidden, left out on purpose" when some of the `all`
// conversations are not searchable.
std::string conversationsLine(std::size_t searchable, std::size_t all);
// "Last rebuilt <time>.", the time of day of the search index's last build with seconds.
std::string lastRebuilt(Date built, std::string_view locale = {}, std::string_view zone = {});

}  // namespace sundrelane::LibraryHomeTexts
