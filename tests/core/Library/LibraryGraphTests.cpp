/*
 * Checks how LibraryGraph::build turns sections and their pages into one list of nodes and one
 * list of edges between node indices. The helpers make the input from short fixtures, and links()
 * turns edge indices back into readable names, so that link cases don't depend on node positions.
 * Nodes stand in the order in which the input first needs them, and the expected edge lists rely
 * on that order. Structure edges and link edges share one list and differ by a flag, which is why
 * many cases check linkCount() beside the edges.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Library/LibraryGraph.hpp"

namespace library_graph_tests {

using namespace sundrelane;

namespace {

using Kind = LibraryGraph::Kind;

// The parse result is dereferenced at once, so both literals have to be valid UUIDs.
const Uuid kOne = *Uuid::parse("00000000-0000-4000-8000-0000000000A1");
const Uuid kTwo = *Uuid::parse("00000000-0000-4000-8000-0000000000B2");
// Node ids contain the section's UUID as text with capital hex digits, so the spelling here has to
// match that form exactly.
const std::string kOneText = "00000000-0000-4000-8000-0000000000A1";
const std::string kTwoText = "00000000-0000-4000-8000-0000000000B2";

// The path has no .md ending. Its leading parts become folder nodes, its last part is a key that
// links can name, and the body is where links are found.
struct PageFixture {
  std::string path;
  std::string title;
  std::string body;
};

// Date and tags stay empty, since no case here depends on them.
std::shared_ptr<const PageSearchEntry> entry(const PageFixture& fixture) {
  return PageSearchEntry::make({PageID::fromPath(fixture.path), fixture.title, {}}, {}, fixture.body);
}

// Keeps the pages in the order given, which matters: node indices follow it, and the first page to
// register a key keeps it.
LibraryGraph::Section section(const Uuid& id, std::string name, const std::vector<PageFixture>& pages) {
  LibraryGraph::Section result{id, std::move(name), {}};
  for (const PageFixture& page : pages) result.pages.push_back(entry(page));
  return result;
}

// Every link edge as "section:path -- section:path" (lower index first), sorted, so a case reads by names.
std::set<std::string> links(const LibraryGraph& graph) {
  // Both at() and value() throw, so an index out of range or a link edge ending at a section or
  // folder fails the test and does not yield a misleading name.
  const auto name = [&](std::size_t index) {
    const LibraryGraph::Node& node = graph.nodes.at(index);
    return std::string(node.sectionID == kOne ? "one:" : "two:") + node.pageID.value().path();
  };
  // A set hides duplicates, so a link edge stored twice would not show here. Callers compare
  // linkCount() with the set's size to catch that.
  std::set<std::string> result;
  for (const LibraryGraph::Edge& edge : graph.edges)
    if (edge.isLink) result.insert(name(edge.from) + " -- " + name(edge.to));
  return result;
}

TEST(LibraryGraph, NoSectionsGiveAnEmptyGraph) {
  const LibraryGraph graph = LibraryGraph::build({});
  EXPECT_TRUE(graph.nodes.empty());
  EXPECT_TRUE(graph.edges.empty());
  EXPECT_EQ(graph.linkCount(), 0u);
}

TEST(LibraryGraph, SectionWithoutPagesIsOneNode) {
  const LibraryGraph graph = LibraryGraph::build({section(kOne, "Work", {})});
  const std::vector<LibraryGraph::Node> expected = {{"s:" + kOneText, Kind::section, "Work", kOne, std::nullopt}};
  EXPECT_EQ(graph.nodes, expected);
  EXPECT_TRUE(graph.edges.empty());
}

TEST(LibraryGraph, MakesFolderAndPageNodesWithStructureEdges) {
  const LibraryGraph graph = LibraryGraph::build({section(kOne, "Work",
                                                          {{"top", "Top page", ""},
                                                           {"projects/garden/plan", "Garden plan", ""},
                                                           {"projects/garden/costs", "Costs", ""},
                                                           {"projects/budget", "Budget", ""}})});
  const std::string p = "p:" + kOneText + ":";
  const std::string f = "f:" + kOneText + ":";
  // Folders are added just before the first page that needs them. projects/garden/plan brings in
  // nodes 2, 3 and 4; costs finds both folders present and becomes node 5; budget reuses projects
  // and becomes node 6. A folder's title is the last part of its path, while its id has the whole
  // path.
  const std::vector<LibraryGraph::Node> expected = {
      {"s:" + kOneText, Kind::section, "Work", kOne, std::nullopt},
      {p + "top", Kind::page, "Top page", kOne, PageID::fromPath("top")},
      {f + "projects", Kind::folder, "projects", kOne, std::nullopt},
      {f + "projects/garden", Kind::folder, "garden", kOne, std::nullopt},
      {p + "projects/garden/plan", Kind::page, "Garden plan", kOne, PageID::fromPath("projects/garden/plan")},
      {p + "projects/garden/costs", Kind::page, "Costs", kOne, PageID::fromPath("projects/garden/costs")},
      {p + "projects/budget", Kind::page, "Budget", kOne, PageID::fromPath("projects/budget")},
  };
  EXPECT_EQ(graph.nodes, expected);
  // A page at the top hangs from the section; the shared folders appear once with one edge to their parent.
  const std::vector<LibraryGraph::Edge> edges = {
      {0, 1, false}, {0, 2, false}, {2, 3, false}, {2, 6, false}, {3, 4, false}, {3, 5, false}};
  // Edges are ordered by their first index and then by their second, so budget's {2, 6} comes
  // before {3, 4} although budget was given last.
  EXPECT_EQ(graph.edges, edges);
  EXPECT_EQ(graph.linkCount(), 0u);
}

TEST(LibraryGraph, SameFolderPathInTwoSectionsGivesTwoFolderNodes) {
  const LibraryGraph graph = LibraryGraph::build(
      {section(kOne, "One", {{"notes/a", "A", ""}}), section(kTwo, "Two", {{"notes/a", "A", ""}})});
  std::vector<std::string> ids;
  for (const auto& node : graph.nodes) ids.push_back(node.id);
  // The section's UUID is part of folder and page ids, which keeps equal paths in different
  // sections apart.
  const std::vector<std::string> expected = {"s:" + kOneText,           "f:" + kOneText + ":notes",
                                             "p:" + kOneText + ":notes/a", "s:" + kTwoText,
                                             "f:" + kTwoText + ":notes",  "p:" + kTwoText + ":notes/a"};
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(graph.nodes[4].sectionID, kTwo);
}

TEST(LibraryGraph, ResolvesLinksBySectionThenLibrary) {
  // Each case gives the pages of two sections and the link edges expected between them, structure
  // edges left out.
  struct Case {
    const char* name;
    std::vector<PageFixture> one;
    std::vector<PageFixture> two;
    std::set<std::string> links;
  };
  // A page answers to two keys, the last part of its path and the slug of its title, and the first
  // page to claim a key keeps it. With alpha titled Beta and beta titled Alpha, the first page
  // takes both keys, so [[alpha]] and [[beta]] both lead to it and give one edge. A link is looked
  // up in its own section first; a hit there ends the search, even if it is the linking page
  // itself and draws nothing.
  const std::vector<Case> cases = {
      {"two pages naming each other give one edge",
       {{"a", "A", "see [[b]]"}, {"b", "B", "back to [[a]]"}},
       {},
       {"one:a -- one:b"}},
      {"a page naming itself gives none", {{"a", "A", "[[a]] and [[A]]"}}, {}, {}},
      {"a missing page draws nothing", {{"a", "A", "[[nowhere]]"}}, {}, {}},
      {"a title slug is a key", {{"gp", "Garden Plan", ""}, {"b", "B", "[[garden plan]]"}}, {}, {"one:gp -- one:b"}},
      {"the folder part and heading of a target are ignored",
       {{"x/deep/c", "C", ""}, {"b", "B", "[[elsewhere/c#Top|label]]"}},
       {},
       {"one:x/deep/c -- one:b"}},
      {"another section answers when the own one has no such page",
       {{"a", "A", "[[z]]"}},
       {{"z", "Z", ""}},
       {"one:a -- two:z"}},
      {"the own section wins over an earlier section",
       {{"z", "Z", ""}},
       {{"a", "A", "[[z]]"}, {"notes/z", "Zed", ""}},
       {"two:a -- two:notes/z"}},
      {"the first page registering a key owns it",
       {{"first", "Shared", ""}, {"second", "Shared", ""}, {"c", "C", "[[shared]]"}},
       {},
       {"one:first -- one:c"}},
      {"an earlier page's title slug beats a later page's location",
       {{"alpha", "Beta", ""}, {"beta", "Alpha", ""}, {"c", "C", "[[alpha]] [[beta]]"}},
       {},
       {"one:alpha -- one:c"}},
      {"the own section answering with the linking page stops the search",
       {{"beta", "B", ""}},
       {{"alpha", "Beta", "[[beta]]"}},
       {}},
      {"a page naming its own title draws nothing, another section reaches it",
       {{"a", "Hub", "[[hub]]"}},
       {{"b", "B", "[[hub]]"}},
       {"one:a -- two:b"}},
  };
  for (const Case& c : cases) {
    // The second section is passed even when a case gives it no pages; it then adds one node and
    // no edge.
    const LibraryGraph graph = LibraryGraph::build({section(kOne, "One", c.one), section(kTwo, "Two", c.two)});
    EXPECT_EQ(links(graph), c.links) << c.name;
    // Compares the raw count with the set's size, so a link stored twice, or a structure edge
    // flagged as a link, is noticed.
    EXPECT_EQ(graph.linkCount(), c.links.size()) << c.name;
  }
}

TEST(LibraryGraph, EdgesAreOrderedUniqueAndLowIndexFirst) {
  const LibraryGraph graph = LibraryGraph::build({section(kOne, "One",
                                                          {{"z/late", "Late", "[[a]] [[b]]"},
                                                           {"a", "A", "[[late]] [[b]]"},
                                                           {"b", "B", "[[late]] [[a]] [[late]]"}})});
  for (const LibraryGraph::Edge& edge : graph.edges) EXPECT_LT(edge.from, edge.to);
  for (std::size_t i = 1; i < graph.edges.size(); ++i) {
    const auto& previous = graph.edges[i - 1];
    const auto& edge = graph.edges[i];
    // The comparison is strict, so two equal neighbours fail it: in a sorted list this proves that
    // no edge is repeated.
    EXPECT_TRUE(previous.from < edge.from || (previous.from == edge.from && previous.to < edge.to)) << i;
  }
  // Seven mentions of a link collapse to three pairs: late and a, late and b, a and b. Direction
  // and repetition don't count.
  EXPECT_EQ(graph.linkCount(), 3u);
  EXPECT_EQ(graph.edges.size(), 7u);  // section-folder, folder-late, section-a, section-b and three links
}

TEST(LibraryGraph, SectionGivenTwiceKeepsTheFirstNodes) {
  const auto first = section(kOne, "First name", {{"a", "Title one", "[[b]]"}, {"b", "B", ""}});
  const auto again = section(kOne, "Second name", {{"a", "Title two", ""}});
  const LibraryGraph graph = LibraryGraph::build({first, again});
  // The section, a and b. The repeated section adds no node, and its version of a, which has no
  // link, does not take away the link of the first.
  ASSERT_EQ(graph.nodes.size(), 3u);
  EXPECT_EQ(graph.nodes[0].title, "First name");
  EXPECT_EQ(graph.nodes[1].title, "Title one");
  EXPECT_EQ(graph.linkCount(), 1u);
}

TEST(LibraryGraph, BuildsEqualGraphsFromEqualInput) {
  // The links run within and between the sections, so equality covers lookups in both.
  const std::vector<LibraryGraph::Section> input = {
      section(kOne, "One", {{"a/b", "B", "[[c]] [[d]]"}, {"c", "C", "[[b]]"}}),
      section(kTwo, "Two", {{"d", "D", "[[b]] [[c]]"}, {"x/y/z", "Z", "[[d]]"}})};
  const LibraryGraph first = LibraryGraph::build(input);
  EXPECT_EQ(LibraryGraph::build(input), first);

  LibraryGraph changed = first;
  // With one edge removed the nodes are still equal, so the inequality below shows that comparing
  // graphs takes the edges into account.
  changed.edges.pop_back();
  EXPECT_NE(changed, first);
}

}  // namespace

}  // namespace library_graph_tests
