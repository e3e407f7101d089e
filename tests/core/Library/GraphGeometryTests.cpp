#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "Library/GraphGeometry.hpp"

namespace graph_geometry_tests {

using namespace sundrelane;
using namespace sundrelane::GraphGeometry;
using Kind = LibraryGraph::Kind;

namespace {

LibraryGraph graphOf(std::initializer_list<Kind> kinds) {
  LibraryGraph graph;
  for (const Kind kind : kinds) graph.nodes.push_back({"", kind, "", Uuid{}, std::nullopt});
  return graph;
}

// The plain scan the grid stands in for: every node once, the nearest within its radius, the lower index on
// equal distances.
std::optional<std::size_t> scan(const LibraryGraph& graph, const std::vector<Point>& points, Point at) {
  std::optional<std::size_t> best;
  double bestDistance = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = std::hypot(points[i].x - at.x, points[i].y - at.y);
    if (d > hitRadius(graph.nodes[i].kind)) continue;
    if (!best || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

TEST(GraphGeometry, FitsTheLayoutInACentredSquareWithMarginsAndAMinimumSide) {
  struct Case {
    Size area;
    View view;
    Point layout;
    Point expected;
  };
  const Case cases[] = {
      // 30 points in from the shorter side, centred along the longer one.
      {{800, 600}, {}, {0, 0}, {130, 30}},
      {{800, 600}, {}, {1000, 1000}, {670, 570}},
      {{600, 800}, {}, {1000, 0}, {570, 130}},
      // A very small area keeps a square of 50 points, centred.
      {{80, 80}, {}, {0, 0}, {15, 15}},
      {{80, 80}, {}, {1000, 1000}, {65, 65}},
      // Zoom 2: the centre stays, the rest moves twice as far from it.
      {{800, 600}, {2, 0, 0}, {500, 500}, {400, 300}},
      {{800, 600}, {2, 0, 0}, {0, 0}, {-140, -240}},
      // The pan is added after the zoom.
      {{800, 600}, {2, 10, -5}, {500, 500}, {410, 295}},
  };
  for (const Case& c : cases) {
    const Point got = screen(c.layout, c.area, c.view);
    EXPECT_DOUBLE_EQ(got.x, c.expected.x) << c.area.width << "x" << c.area.height << " zoom " << c.view.zoom;
    EXPECT_DOUBLE_EQ(got.y, c.expected.y) << c.area.width << "x" << c.area.height << " zoom " << c.view.zoom;
  }
}

TEST(GraphGeometry, ZoomStepsAndPinchesStayBetweenTheLimits) {
  const double in[] = {1.25, 1.5625, 1.953125, 2.44140625, 3.0517578125, 3.814697265625, 4.76837158203125,
                       5.9604644775390625, 6.0, 6.0};
  double zoom = 1;
  for (const double expected : in) EXPECT_DOUBLE_EQ(zoom = zoomedIn(zoom), expected);
  const double out[] = {0.8, 0.64, 0.512, 0.4096, 0.32768, 0.3, 0.3};
  zoom = 1;
  for (const double expected : out) EXPECT_NEAR(zoom = zoomedOut(zoom), expected, 1e-12);
  EXPECT_DOUBLE_EQ(clampZoom(5 * 2), 6.0);
  EXPECT_DOUBLE_EQ(clampZoom(0.5 * 0.5), 0.3);
}

TEST(GraphGeometry, APointAtTheHitRadiusHitsAndOneJustBeyondDoesNot) {
  struct Case {
    Kind kind;
    double radius;
  };
  const Size area{400, 400};
  for (const Case c : {Case{Kind::section, 15}, Case{Kind::folder, 11.5}, Case{Kind::page, 9.5}}) {
    const LibraryGraph graph = graphOf({c.kind});
    const std::vector<Point> points{{200, 200}};
    const HitGrid grid(graph, points, area);
    EXPECT_EQ(grid.nearest({200 + c.radius, 200}), 0u) << c.radius;
    EXPECT_EQ(grid.nearest({200, 200 - c.radius}), 0u) << c.radius;
    EXPECT_EQ(grid.nearest({200 + c.radius + 0.01, 200}), std::nullopt) << c.radius;
  }
}

TEST(GraphGeometry, TheNearerDotWinsWhateverItsKindAndTheEarlierOnATie) {
  const LibraryGraph graph = graphOf({Kind::section, Kind::page, Kind::folder});
  const std::vector<Point> points{{100, 100}, {110, 100}, {90, 100}};
  const HitGrid grid(graph, points, {400, 400});
  EXPECT_EQ(grid.nearest({107, 100}), 1u);  // the page, 3 away, beats the section 7 away
  EXPECT_EQ(grid.nearest({102, 100}), 0u);
  EXPECT_EQ(grid.nearest({105, 100}), 0u);  // section and page both 5 away: the earlier node
  EXPECT_EQ(grid.nearest({95, 100}), 0u);   // section and folder both 5 away
  EXPECT_EQ(grid.nearest({300, 300}), std::nullopt);
}

TEST(GraphGeometry, NothingIsFoundOrPlacedWhenThePositionsDoNotMatchTheNodes) {
  const LibraryGraph graph = graphOf({Kind::section, Kind::page});
  const std::vector<Point> one{{100, 100}};
  EXPECT_FALSE(drawable(graph, one));
  EXPECT_FALSE(drawable(LibraryGraph{}, {}));
  EXPECT_EQ(HitGrid(graph, one, {400, 400}).nearest({100, 100}), std::nullopt);
  EXPECT_TRUE(placeNames(graph, one, 1, [](std::size_t) { return Size{10, 10}; }).empty());
}

TEST(GraphGeometry, TheGridFindsWhatAScanOfEveryNodeFinds) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-20, 620);
  std::uniform_int_distribution<int> kind(0, 2);
  LibraryGraph graph;
  std::vector<Point> points;
  for (int i = 0; i < 3000; ++i) {
    graph.nodes.push_back({"", static_cast<Kind>(kind(random)), "", Uuid{}, std::nullopt});
    points.push_back({coordinate(random), coordinate(random)});
  }
  // Some dots share a place, so ties are met.
  for (int i = 0; i < 100; ++i) points[static_cast<std::size_t>(2 * i + 1)] = points[static_cast<std::size_t>(2 * i)];
  const Size area{600, 600};
  const HitGrid grid(graph, points, area);
  std::uniform_real_distribution<double> inside(0, 600);
  int hits = 0;
  for (int i = 0; i < 5000; ++i) {
    // On the dots themselves (where ties are), then anywhere; the grid answers for points of the area.
    Point at{inside(random), inside(random)};
    if (i < 200) {
      const Point dot = points[static_cast<std::size_t>(i)];
      if (dot.x >= 0 && dot.x <= 600 && dot.y >= 0 && dot.y <= 600) at = dot;
    }
    const auto expected = scan(graph, points, at);
    ASSERT_EQ(grid.nearest(at), expected) << at.x << ", " << at.y;
    hits += expected.has_value();
  }
  EXPECT_GT(hits, 1000);
}

TEST(GraphGeometry, NamesGoFirstComeFirstServedBySectionsFoldersThenPages) {
  // Sections 0 and 2 side by side, a folder under section 0's name, a page under the folder's.
  LibraryGraph graph = graphOf({Kind::section, Kind::page, Kind::section, Kind::folder, Kind::section});
  const std::vector<Point> points{{100, 100}, {100, 140}, {130, 100}, {100, 112}, {300, 300}};
  const auto measure = [](std::size_t) { return Size{40, 12}; };
  struct Case {
    double zoom;
    std::vector<std::size_t> placed;
  };
  const Case cases[] = {
      // Section 2 overlaps section 0's name; the folder overlaps it too; page names wait for zoom 1.8.
      {1.0, {0, 4}},
      {1.5625, {0, 4}},
      {1.953125, {0, 4, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> placed;
    for (const PlacedName& name : placeNames(graph, points, c.zoom, measure)) placed.push_back(name.node);
    EXPECT_EQ(placed, c.placed) << c.zoom;
  }
  // The rectangle: the text 2 points below the dot, centred, widened 3 points a side and 1 above and below.
  const auto names = placeNames(graph, points, 1, measure);
  EXPECT_EQ(names.front().rect, (Rect{100 - 20 - 3, 100 + 9 + 2 - 1, 46, 14}));

  // A page name overlapping a placed folder name is left out, one clear of it is drawn.
  const LibraryGraph pages = graphOf({Kind::page, Kind::folder, Kind::page});
  const std::vector<Point> at{{100, 105}, {100, 100}, {300, 100}};
  std::vector<std::size_t> placed;
  for (const PlacedName& name : placeNames(pages, at, 2, measure)) placed.push_back(name.node);
  EXPECT_EQ(placed, (std::vector<std::size_t>{1, 2}));
}

TEST(GraphGeometry, NamesThatOnlyTouchAreBothDrawn) {
  const LibraryGraph graph = graphOf({Kind::section, Kind::section});
  // Rectangles 46 wide, centred 46 apart: they share an edge.
  const std::vector<Point> points{{100, 100}, {146, 100}};
  EXPECT_EQ(placeNames(graph, points, 1, [](std::size_t) { return Size{40, 12}; }).size(), 2u);
}

TEST(GraphGeometry, ColoursFollowTheSectionsPositionModuloEight) {
  std::vector<Workspace> sections(9);
  for (auto& section : sections) section.id = Uuid::random();
  EXPECT_EQ(colourIndex(sections[0].id, sections), 0u);
  EXPECT_EQ(colourIndex(sections[3].id, sections), 3u);
  EXPECT_EQ(colourIndex(sections[8].id, sections), 0u);  // the ninth is teal again
  EXPECT_EQ(colourIndex(Uuid::random(), sections), 0u);  // not listed: teal
  for (const bool dark : {false, true}) {
    EXPECT_EQ(sectionColour(8, dark), sectionColour(0, dark));
    for (std::size_t a = 0; a < 8; ++a)
      for (std::size_t b = a + 1; b < 8; ++b) EXPECT_NE(sectionColour(a, dark), sectionColour(b, dark));
  }
}

}  // namespace

}  // namespace graph_geometry_tests
