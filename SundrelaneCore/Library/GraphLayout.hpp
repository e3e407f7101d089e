#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Library/LibraryGraph.hpp"

// A force-directed layout of a LibraryGraph in a square, with no randomness in it: nodes start on a
// golden-angle spiral around the centre, repel each other, are pulled together along edges (link edges
// harder than structure edges) and towards the centre, while a temperature that falls to a floor by the
// last step limits each step. Nothing holds a node inside the square while it moves: the settled picture
// is scaled into the square at the end, so no node is pressed against an edge.
//
// The repulsion is summed over a quadtree (Barnes-Hut): a group of nodes far enough away, seen from a
// node, pushes it as one body at the group's centre. So a step costs about n log n, and large graphs
// share the step's nodes among the program's helper threads.
//
// Reproducible to the bit: every run and machine gives the same points for the same graph, size and
// iteration count, however many threads share the work. Each node's push is summed by one thread in one
// fixed order; the arithmetic is plain IEEE double precision (the build forbids fast-math and contraction
// into fused multiply-adds), and the spiral's sines and cosines come from our own routine built on the
// basic operations alone, not from the C library, whose results may vary by a last bit between versions
// and processors.
//
// Pure functions, any thread.
namespace sundrelane::GraphLayout {

struct Point {
  double x = 0;
  double y = 0;

  bool operator==(const Point&) const = default;
};

// One point per node, index-aligned with `graph.nodes`, every coordinate within 0 and `size`.
// No nodes give no points; one node sits in the centre. `iterations` absent means 250 for up to 300
// nodes, 120 for up to 800, 60 beyond; 0 gives the starting spiral.
// Throws std::invalid_argument when `size` is not a finite positive number or `iterations` is negative.
// 10,000 nodes take a few tenths of a second on two cores: run it off the main thread.
std::vector<Point> positions(const LibraryGraph& graph, double size, std::optional<int> iterations = std::nullopt);

// What `positions` depends on, as 64 hexadecimal digits: the way of laying out, the node count, the edges,
// the size and the iteration count (node names and kinds play no part). Equal keys give equal positions,
// so a layout kept under its key can be used again for any graph with that key.
std::string key(const LibraryGraph& graph, double size, std::optional<int> iterations = std::nullopt);

}  // namespace sundrelane::GraphLayout
