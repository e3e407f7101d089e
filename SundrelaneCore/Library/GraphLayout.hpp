#pragma once

#include <optional>
#include <vector>

#include "Library/LibraryGraph.hpp"

// A force-directed layout of a LibraryGraph in a square, with no randomness in it: nodes start on a
// golden-angle spiral around the centre, repel each other, are pulled together along edges (link edges
// harder than structure edges) and gently towards the centre, while a falling temperature limits each
// step.
//
// Reproducible to the bit: every run and machine gives the same points for the same graph, size and
// iteration count. The arithmetic is plain IEEE double precision in one fixed order (the build forbids
// fast-math and contraction into fused multiply-adds), and the spiral's sines and cosines come from our
// own routine built on the basic operations alone, not from the C library, whose results may vary by a
// last bit between versions and processors.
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
// Costs about nodes² × iterations steps: run it off the main thread (2,000 nodes take most of a second).
std::vector<Point> positions(const LibraryGraph& graph, double size, std::optional<int> iterations = std::nullopt);

}  // namespace sundrelane::GraphLayout
