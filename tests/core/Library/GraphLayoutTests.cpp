#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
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
  return PageSearchEntry::make({PageID::fromPath(path), title, {}}, {}, body);
}

// Two sections, ten nodes, twelve edges of both kinds.
LibraryGraph smallLibrary() {
  const Uuid one = *Uuid::parse("00000000-0000-4000-8000-0000000000A1");
  const Uuid two = *Uuid::parse("00000000-0000-4000-8000-0000000000B2");
  return LibraryGraph::build(
      {{one, "One", {entry("a/b", "B", "[[c]] [[d]]"), entry("c", "C", "[[b]]"), entry("top", "Top", "")}},
       {two, "Two", {entry("d", "D", "[[b]] [[c]]"), entry("x/y/z", "Z", "[[d]]")}}});
}

// `pages` pages in three sections, a dozen folders, each page linking to two others: mostly pages near it
// in build order, every tenth link anywhere.
LibraryGraph library(int pages) {
  std::vector<LibraryGraph::Section> sections = {
      {*Uuid::parse("00000000-0000-4000-8000-0000000000C1"), "One", {}},
      {*Uuid::parse("00000000-0000-4000-8000-0000000000C2"), "Two", {}},
      {*Uuid::parse("00000000-0000-4000-8000-0000000000C3"), "Three", {}},
  };
  unsigned seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int i = 0; i < pages; ++i) {
    std::string path = "page-" + std::to_string(i);
    if (i % 12 != 0) path = "topic-" + std::to_string(i % 12) + "/" + path;
    std::string body;
    for (int link = 0; link < 2; ++link) {
      const unsigned target = next() % 10 == 0 ? next() % static_cast<unsigned>(pages)
                                                : (static_cast<unsigned>(i) + 3 * (1 + next() % 20)) % static_cast<unsigned>(pages);
      body += "[[page-" + std::to_string(target) + "]] ";
    }
    sections[static_cast<std::size_t>(i % 3)].pages.push_back(
        PageSearchEntry::make({PageID::fromPath(path), "Page " + std::to_string(i), {}}, {}, body));
  }
  return LibraryGraph::build(sections);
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
// direction is part of the result; the large library's pushes are summed on several threads, whose number
// must not show.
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
       {{0, {0x1.c3ae1cfeb5c74p+6, 0x1.55defa27468cep+8}},
        {4, {0x1.2e43b2db740afp+8, 0x1.c441f2e7f7f08p+5}},
        {9, {0x1.c286b888fabf2p+9, 0x1.9d2f3da43539p+9}}}},
      {"nodes on top of each other",
       chain(30),
       0.05,
       40,
       {{0, {0x0p+0, 0x1.5cf8526f9d2fep-5}}, {17, {0x1.cade106ce240ap-7, 0x1.21a26d4fa8cf8p-8}}}},
      {"large spiral",
       nodesOnly(2000),
       1000,
       0,
       {{1479, {0x1.a7e8be05927bbp+9, 0x1.4a3aea5b1e608p+8}}, {1999, {0x1.208280d22c51p+6, 0x1.68ced00b2f027p+8}}}},
      {"large library, its pushes shared among threads", library(2500),
       1000,
       12,
       {{0, {0x1.ad73fdf1cf64ep+8, 0x1.03bfe814ab918p+9}}, {1700, {0x1.24e548868c167p+9, 0x1.63cfccf92cadep+9}}}},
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

// Nothing holds a node inside the square while the layout runs: once the settled picture is fitted in, it
// fills the square along its longer spread and only the outermost node on each side reaches an edge (a
// layout that clamps its steps leaves rows of nodes on the edges).
TEST(GraphLayout, NodesSettleInsteadOfPressingAgainstTheEdges) {
  struct Case {
    const char* name;
    LibraryGraph graph;
  };
  LibraryGraph star = nodesOnly(120);
  for (std::size_t i = 1; i < 120; ++i) star.edges.push_back({0, i, i % 2 == 0});
  const std::vector<Case> cases = {{"small library", smallLibrary()}, {"chain", chain(150)},     {"star", star},
                                   {"loose nodes", nodesOnly(40)},    {"1,000 pages", library(1000)},
                                   {"3,000 pages", library(3000)}};
  const double size = 1000;
  for (const Case& c : cases) {
    const std::vector<Point> points = GraphLayout::positions(c.graph, size);
    int left = 0, right = 0, top = 0, bottom = 0;
    double minX = size, maxX = 0, minY = size, maxY = 0;
    for (const Point& point : points) {
      left += point.x == 0;
      right += point.x == size;
      top += point.y == 0;
      bottom += point.y == size;
      minX = std::min(minX, point.x);
      maxX = std::max(maxX, point.x);
      minY = std::min(minY, point.y);
      maxY = std::max(maxY, point.y);
    }
    EXPECT_LE(left, 1) << c.name;
    EXPECT_LE(right, 1) << c.name;
    EXPECT_LE(top, 1) << c.name;
    EXPECT_LE(bottom, 1) << c.name;
    EXPECT_DOUBLE_EQ(std::max(maxX - minX, maxY - minY), size) << c.name;
  }
}

// The key names what the points depend on and nothing else: the way of laying out, the node count, the
// edges, the size and the iteration count, an absent count being the default one.
TEST(GraphLayout, KeysAreEqualExactlyWhenThePositionsMustBe) {
  const LibraryGraph base = smallLibrary();
  LibraryGraph renamed = base;
  for (LibraryGraph::Node& node : renamed.nodes) node.title += " (renamed)", node.id += "x";
  LibraryGraph linkTurned = base;
  linkTurned.edges.front().isLink = !linkTurned.edges.front().isLink;
  LibraryGraph edgeMoved = base;
  edgeMoved.edges.back().to = edgeMoved.edges.back().from + 1 == edgeMoved.edges.back().to ? edgeMoved.edges.back().to + 1
                                                                                           : edgeMoved.edges.back().from + 1;
  LibraryGraph edgeGone = base;
  edgeGone.edges.pop_back();
  LibraryGraph nodeAdded = base;
  nodeAdded.nodes.push_back(nodeAdded.nodes.back());
  struct Case {
    const char* name;
    const LibraryGraph& graph;
    double size;
    std::optional<int> iterations;
    bool sameKey;
  };
  const std::vector<Case> cases = {
      {"the same graph", base, 1000, std::nullopt, true},
      {"names and identifiers changed", renamed, 1000, std::nullopt, true},
      {"the default count given", base, 1000, 250, true},
      {"another count", base, 1000, 249, false},
      {"another size", base, 999, std::nullopt, false},
      {"a link made a structure edge", linkTurned, 1000, std::nullopt, false},
      {"an edge moved", edgeMoved, 1000, std::nullopt, false},
      {"an edge gone", edgeGone, 1000, std::nullopt, false},
      {"a node more", nodeAdded, 1000, std::nullopt, false},
  };
  const std::string key = GraphLayout::key(base, 1000);
  EXPECT_EQ(key.size(), 64u);
  for (const Case& c : cases) {
    EXPECT_EQ(GraphLayout::key(c.graph, c.size, c.iterations) == key, c.sameKey) << c.name;
    if (c.sameKey) {
      EXPECT_EQ(GraphLayout::positions(c.graph, c.size, c.iterations), GraphLayout::positions(base, 1000)) << c.name;
    }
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
