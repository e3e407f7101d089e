/*
 * Checks the wording that LibraryHomeTexts makes from graphs, sections, page lists and counts.
 * Most tests are tables that compare whole strings, so plurals, separators and punctuation are all
 * fixed by them. Where a text depends on a locale or a time zone, the test passes both in, so the
 * result doesn't vary with the settings of the machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "Library/LibraryHomeTexts.hpp"
#include "Library/ReaderTexts.hpp"

namespace library_home_texts_tests {

using namespace sundrelane;
using Kind = LibraryGraph::Kind;

namespace {

// The id is empty and pages share one path, since the texts tested here come from kind, title and
// section. As in a built graph, a page node alone has a page id.
LibraryGraph::Node node(Kind kind, const char* title, const Uuid& section) {
  return {"", kind, title, section, kind == Kind::page ? std::optional(PageID::fromPath("p")) : std::nullopt};
}

// Midnight UTC on day d of March 2026, so day(14) is 2026-03-14 00:00 UTC.
Date day(int d) { return Date{std::chrono::sys_days{std::chrono::year{2026} / 3 / d}}; }

TEST(LibraryHomeTexts, TheCountsLineCountsSectionsPagesAndLinksButNotFolders) {
  const Uuid s = Uuid::random();
  struct Case {
    std::vector<Kind> kinds;
    std::size_t links;
    const char* expected;
  };
  const Case cases[] = {
      {{Kind::section, Kind::section}, 0, "2 sections · 0 pages · 0 links between pages"},
      {{Kind::section, Kind::page, Kind::page}, 1, "1 section · 2 pages · 1 link between pages"},
      {{Kind::section, Kind::folder, Kind::folder, Kind::page}, 3, "1 section · 1 page · 3 links between pages"},
      {{}, 0, "0 sections · 0 pages · 0 links between pages"},
  };
  for (const Case& c : cases) {
    LibraryGraph graph;
    for (const Kind kind : c.kinds) graph.nodes.push_back(node(kind, "", s));
    // The count goes by the edge's link flag. In the case without nodes, the structure edge added
    // below joins indices that don't exist, so counting must not look up the nodes.
    for (std::size_t i = 0; i < c.links; ++i) graph.edges.push_back({i, i + 1, true});
    graph.edges.push_back({0, 1, false});  // structure lines are not links
    EXPECT_EQ(LibraryHomeTexts::countsLine(graph), c.expected);
  }
  EXPECT_EQ(LibraryHomeTexts::accessibleName(LibraryGraph{}), "Library graph with 0 pages");
  LibraryGraph one;
  one.nodes = {node(Kind::section, "", s), node(Kind::page, "", s)};
  EXPECT_EQ(LibraryHomeTexts::accessibleName(one), "Library graph with 1 pages");
}

TEST(LibraryHomeTexts, CaptionsNameTheNodeAndItsSection) {
  Workspace garden;
  garden.id = Uuid::random();
  garden.name = "Garden";
  const std::vector<Workspace> sections{garden};
  // An id that is not in the list of sections. The caption then keeps its separator and leaves the
  // section's name empty.
  const Uuid gone = Uuid::random();
  struct Case {
    LibraryGraph::Node node;
    const char* expected;
  };
  // A section is named by its own title, a folder comes after its section's name and a page before
  // it.
  const Case cases[] = {
      {node(Kind::section, "Garden", garden.id), "Section: Garden"},
      {node(Kind::folder, "beds", garden.id), "Garden › beds"},
      {node(Kind::page, "Compost", garden.id), "Compost · Garden"},
      {node(Kind::page, "Compost", gone), "Compost · "},
      {node(Kind::folder, "beds", gone), " › beds"},
  };
  for (const Case& c : cases) EXPECT_EQ(LibraryHomeTexts::caption(c.node, sections), c.expected);
}

TEST(LibraryHomeTexts, RecentPagesAreTheFiveNewestWithTiesInSectionThenPageOrder) {
  std::vector<Workspace> sections(4);
  for (auto& section : sections) section.id = Uuid::random();
  const auto page = [](const char* title, int d) { return PageSummary{PageID::fromPath(title), title, day(d)}; };
  // The map is ordered by random ids, so its own order changes from run to run. The order among
  // equal dates therefore has to come from the sections list.
  std::map<Uuid, std::vector<PageSummary>> pages{
      {sections[0].id, {page("a1", 3), page("a2", 9), page("a3", 5)}},
      {sections[1].id, {page("b1", 9), page("b2", 1)}},
      {sections[2].id, {page("c1", 7), page("c2", 9)}},
      // The fourth section has no pages listed; a listed section not in the list gives none.
      {Uuid::random(), {page("x", 20)}},
  };
  std::vector<std::string> titles;
  std::vector<std::size_t> positions;
  for (const auto& row : LibraryHomeTexts::recent(sections, pages)) {
    titles.push_back(row.page.title);
    positions.push_back(row.section);
  }
  // Day 9 occurs three times, and a2, b1 and c2 follow the order of their sections; then come c1
  // with day 7 and a3 with day 5. The pages of days 3 and 1 fall outside the five. The page of day
  // 20 would lead if its unlisted section counted.
  EXPECT_EQ(titles, (std::vector<std::string>{"a2", "b1", "c2", "c1", "a3"}));
  // Each row carries its section's position in the list, not its id.
  EXPECT_EQ(positions, (std::vector<std::size_t>{0, 1, 2, 2, 0}));
  EXPECT_TRUE(LibraryHomeTexts::recent(sections, {}).empty());
  EXPECT_EQ(LibraryHomeTexts::recent(sections, pages, 2).size(), 2u);
}

TEST(LibraryHomeTexts, TheSheetsCountsTakeTheSingularOnlyForOne) {
  struct Case {
    std::string got;
    const char* expected;
  };
  // The second number of conversationsLine is the total: 12 of 15 leaves 3 left out. When nothing
  // is left out, that part of the sentence goes away too.
  const Case cases[] = {
      {LibraryHomeTexts::pagesSearchable(0), "0 pages searchable"},
      {LibraryHomeTexts::pagesSearchable(1), "1 page searchable"},
      {LibraryHomeTexts::pagesSearchable(40), "40 pages searchable"},
      {LibraryHomeTexts::filesLeftOut(1), "1 file left out"},
      {LibraryHomeTexts::filesLeftOut(2), "2 files left out"},
      {LibraryHomeTexts::conversationsLine(12, 12), "12 searchable"},
      {LibraryHomeTexts::conversationsLine(12, 15), "12 searchable; 3 locked or hidden, left out on purpose"},
      {LibraryHomeTexts::conversationsLine(0, 2), "0 searchable; 2 locked or hidden, left out on purpose"},
      {LibraryHomeTexts::sectionHeading("Garden", "garden-notes"), "Garden (folder “garden-notes”)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(LibraryHomeTexts, RecentDatesHaveNoTimeOfDay) {
  // The zone matters because day(14) is midnight UTC: in a zone west of it the same moment is
  // still March 13.
  EXPECT_EQ(ReaderTexts::dateOnly(day(14), "en_US", "UTC"), "Mar 14, 2026");
}

TEST(LibraryHomeTexts, TheRebuildTimeIsATimeOfDayWithSecondsInTheLocalesStyle) {
  const Date built = day(14) + std::chrono::hours(15) + std::chrono::minutes(4) + std::chrono::seconds(9);
  // Berlin is one hour ahead of UTC on this date, as summer time starts at the end of March, so
  // 15:04:09 becomes 16:04:09.
  EXPECT_EQ(LibraryHomeTexts::lastRebuilt(built, "de_DE", "Europe/Berlin"), "Last rebuilt 16:04:09.");
  EXPECT_EQ(LibraryHomeTexts::lastRebuilt(built, "en_GB", "UTC"), "Last rebuilt 15:04:09.");
}

}  // namespace

}  // namespace library_home_texts_tests
