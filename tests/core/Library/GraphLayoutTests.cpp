#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Library/GraphLayout.hpp"

namespace graph_layout_tests {

using namespace sundrelane;
using GraphLayout::Point;

namespace {

// A graph of `count` nodes and no edges; the layout reads only the node count and the edges.
LibraryGraph nodesOnly(std::size_t count) {
  LibraryGraph graph;
  graph.nodes.resize(count);
  return graph;
}

// A path 0-1-2-...; every third edge is a link.
LibraryGraph chain(std::size_t count) {
  LibraryGraph graph = nodesOnly(count);
  for (std::size_t i = 1; i < count; ++i) graph.edges.push_back({i - 1, i, i % 3 == 0});
  return graph;
}

std::shared_ptr<const PageSearchEntry> entry(const char* path, const char* title, const char* body) {
  auto page = std::make_shared<PageSearchEntry>();
  page->summary.pageID = PageID::fromPath(path);
  page->summary.title = title;
  page->body = body;
  return page;
}

// Two sections, ten nodes, twelve edges of both kinds.
LibraryGraph smallLibrary() {
  const Uuid one = *Uuid::parse("00000000-0000-4000-8000-0000000000A1");
  const Uuid two = *Uuid::parse("00000000-0000-4000-8000-0000000000B2");
  return LibraryGraph::build(
      {{one, "One", {entry("a/b", "B", "[[c]] [[d]]"), entry("c", "C", "[[b]]"), entry("top", "Top", "")}},
       {two, "Two", {entry("d", "D", "[[b]] [[c]]"), entry("x/y/z", "Z", "[[d]]")}}});
}

void expectWithin(const std::vector<Point>& points, double size, const char* name) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_TRUE(points[i].x >= 0 && points[i].x <= size) << name << " node " << i << " x " << points[i].x;
    EXPECT_TRUE(points[i].y >= 0 && points[i].y <= size) << name << " node " << i << " y " << points[i].y;
  }
}

TEST(GraphLayout, NoNodesGiveNoPointsAndOneNodeSitsInTheCentre) {
  EXPECT_TRUE(GraphLayout::positions(nodesOnly(0), 1000).empty());
  const std::vector<Point> centre = {{150, 150}};
  EXPECT_EQ(GraphLayout::positions(nodesOnly(1), 300), centre);
  EXPECT_EQ(GraphLayout::positions(nodesOnly(1), 300, 0), centre);
}

// The start is a golden-angle spiral: node i at angle i × 2.399963229728653 and radius
// 0.45 × size × √(i + 0.5) ÷ √n around the centre. Compared with the C library's trigonometry, which our
// own bit-reproducible routine matches to within a few units in the last place.
TEST(GraphLayout, ZeroIterationsGiveTheGoldenAngleSpiral) {
  for (const std::size_t n : {2u, 3u, 50u, 2000u}) {
    const std::vector<Point> points = GraphLayout::positions(nodesOnly(n), 1000, 0);
    ASSERT_EQ(points.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const double angle = static_cast<double>(i) * 2.399963229728653;
      const double radius = 1000 * 0.45 * std::sqrt(static_cast<double>(i) + 0.5) / std::sqrt(static_cast<double>(n));
      EXPECT_NEAR(points[i].x, 500 + radius * std::cos(angle), 1e-9) << n << " " << i;
      EXPECT_NEAR(points[i].y, 500 + radius * std::sin(angle), 1e-9) << n << " " << i;
    }
  }
}

TEST(GraphLayout, DefaultIterationCountFallsAsTheGraphGrows) {
  struct Case {
    std::size_t nodes;
    int iterations;
  };
  for (const Case c : {Case{3, 250}, Case{300, 250}, Case{301, 120}, Case{800, 120}, Case{801, 60}}) {
    const LibraryGraph graph = chain(c.nodes);
    const std::vector<Point> byDefault = GraphLayout::positions(graph, 1000);
    EXPECT_EQ(byDefault, GraphLayout::positions(graph, 1000, c.iterations)) << c.nodes;
    // One iteration more or less moves the points, so the equality above pins the count.
    if (c.nodes <= 300) {
      EXPECT_NE(byDefault, GraphLayout::positions(graph, 1000, c.iterations - 1)) << c.nodes;
    }
  }
}

// Pinned to the bit: a change in the order of the arithmetic, a fused multiply-add or the C library's
// trigonometry shows here. The tiny square makes nodes land on each other, so their index-derived parting
// direction is part of the result.
TEST(GraphLayout, PositionsAreReproducibleToTheBit) {
  struct Case {
    const char* name;
    LibraryGraph graph;
    double size;
    std::optional<int> iterations;
    std::vector<std::pair<std::size_t, Point>> pinned;
  };
  const std::vector<Case> cases = {
      {"small library",
       smallLibrary(),
       1000,
       std::nullopt,
       {{0, {0x0p+0, 0x1.ee523708d7b6ap+8}},
        {4, {0x0p+0, 0x1.69300184b83abp+5}},
        {9, {0x1.f4p+9, 0x1.6f09eaa2487a1p+9}}}},
      {"nodes on top of each other",
       chain(30),
       0.05,
       40,
       {{0, {0x1.3d05686b8ea4bp-6, 0x1.999999999999ap-5}}, {17, {0x1.c18be40c3bfa2p-9, 0x0p+0}}}},
      {"large spiral",
       nodesOnly(2000),
       1000,
       0,
       {{1479, {0x1.a7e8be05927bbp+9, 0x1.4a3aea5b1e608p+8}}, {1999, {0x1.208280d22c51p+6, 0x1.68ced00b2f027p+8}}}},
  };
  for (const Case& c : cases) {
    const std::vector<Point> first = GraphLayout::positions(c.graph, c.size, c.iterations);
    const std::vector<Point> second = GraphLayout::positions(c.graph, c.size, c.iterations);
    ASSERT_EQ(first.size(), c.graph.nodes.size()) << c.name;
    EXPECT_EQ(first, second) << c.name;
    for (const auto& [index, point] : c.pinned) {
      EXPECT_EQ(first[index].x, point.x) << c.name << " node " << index;
      EXPECT_EQ(first[index].y, point.y) << c.name << " node " << index;
    }
    expectWithin(first, c.size, c.name);
  }
}

TEST(GraphLayout, EqualGraphsGiveEqualPoints) {
  EXPECT_EQ(GraphLayout::positions(smallLibrary(), 1000, 80), GraphLayout::positions(smallLibrary(), 1000, 80));
}

TEST(GraphLayout, EveryCoordinateStaysInsideTheSquare) {
  struct Case {
    const char* name;
    LibraryGraph graph;
    double size;
  };
  LibraryGraph star = nodesOnly(120);
  for (std::size_t i = 1; i < 120; ++i) star.edges.push_back({0, i, i % 2 == 0});
  const std::vector<Case> cases = {
      {"chain", chain(150), 1000}, {"star", star, 1000}, {"loose nodes", nodesOnly(40), 1000}, {"small side", chain(60), 3}};
  for (const Case& c : cases) {
    const std::vector<Point> points = GraphLayout::positions(c.graph, c.size);
    ASSERT_EQ(points.size(), c.graph.nodes.size()) << c.name;
    expectWithin(points, c.size, c.name);
  }
}

TEST(GraphLayout, RefusesANegativeCountOrAnUnusableSide) {
  const LibraryGraph graph = chain(4);
  EXPECT_THROW(GraphLayout::positions(graph, 1000, -1), std::invalid_argument);
  for (const double size : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_THROW(GraphLayout::positions(graph, size), std::invalid_argument) << size;
}

}  // namespace

}  // namespace graph_layout_tests
