#include "Library/GraphLayout.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>

#include "Platform/Crypto.hpp"
#include "Platform/WorkerPool.hpp"

namespace sundrelane::GraphLayout {
namespace {

constexpr double kGoldenAngle = 2.399963229728653;

struct CosSin {
  double cos;
  double sin;
};

// The C library's cos and sin may differ in the last bit between library versions and between processors
// (glibc picks a fused multiply-add variant where the processor has one), and one such bit changes the
// whole layout. This routine uses only the basic operations, each exactly rounded by IEEE 754, in a fixed
// order (plus floor and fmod, which are exact), so it gives the same bits everywhere; it is within a few
// units in the last place of the true values.
//
// The angle is reduced to r in about [-π/4, π/4] with quarter turn q: r = angle − q·π/2, with π/2 in three
// pieces (Cody and Waite); the first two have 33 significant bits, so their products with q are exact
// for q below 2^20 (angles up to about 1.6 million radians). Then Taylor series of sine and cosine to
// the 17th and 18th power, whose next terms are below 10^-19 on that interval.
CosSin cosSin(double angle) {
  constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
  constexpr double piOver2Part1 = 0x1.921fb544p+0;
  constexpr double piOver2Part2 = 0x1.0b4611a6p-34;
  constexpr double piOver2Part3 = 0x1.3198a2e037073p-69;

  const double q = std::floor(angle * twoOverPi + 0.5);
  double r = angle - q * piOver2Part1;
  r = r - q * piOver2Part2;
  r = r - q * piOver2Part3;
  const double z = r * r;

  // 1/n! for the odd and even powers; each a correctly rounded constant.
  const double sine =
      r + r * z *
              (-1.0 / 6 +
               z * (1.0 / 120 +
                    z * (-1.0 / 5040 +
                         z * (1.0 / 362880 +
                              z * (-1.0 / 39916800 +
                                   z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000 + z * (1.0 / 355687428096000))))))));
  const double cosine =
      1.0 + z * (-1.0 / 2 +
                 z * (1.0 / 24 +
                      z * (-1.0 / 720 +
                           z * (1.0 / 40320 +
                                z * (-1.0 / 3628800 +
                                     z * (1.0 / 479001600 +
                                          z * (-1.0 / 87178291200 +
                                               z * (1.0 / 20922789888000 + z * (-1.0 / 6402373705728000)))))))));

  // The quarter turn as 0 to 3; q is a whole number, so fmod is exact.
  double quarter = std::fmod(q, 4.0);
  if (quarter < 0) quarter += 4.0;
  if (quarter == 0) return {cosine, sine};
  if (quarter == 1) return {-sine, cosine};
  if (quarter == 2) return {-cosine, -sine};
  return {sine, -cosine};
}

int defaultIterations(std::size_t n) {
  if (n <= 300) return 250;
  if (n <= 800) return 120;
  return 60;
}

// How far a group of nodes must be to push as one: its side below this fraction of its distance.
constexpr double kOpening = 1.0;
// A quadtree cell with at most this many nodes is not divided; its nodes push one by one.
constexpr std::uint32_t kLeafSize = 4;
// From this many nodes the pushes of a step are shared among the helper threads, in runs of kRun nodes.
constexpr std::size_t kParallelFrom = 2048;
constexpr std::size_t kRun = 128;

// Positions and displacements as separate coordinate arrays, so the loops run over contiguous doubles.
struct Vectors {
  std::vector<double> x, y;
  explicit Vectors(std::size_t n) : x(n, 0.0), y(n, 0.0) {}
};

// A square of the quadtree: its nodes are at [begin, end) of the tree's order; a divided cell's four
// quarters are the cells from `children` on, in the order (left, top), (right, top), (left, bottom),
// (right, bottom).
struct Cell {
  double massX = 0, massY = 0;  // the centre of its nodes
  double mass = 0;              // their number
  double reach = 0;             // beyond this squared distance from that centre, its nodes push as one
  double centreX = 0, centreY = 0, half = 0;
  std::uint32_t begin = 0, end = 0;
  std::uint32_t children = 0;   // 0 for a cell not divided (the root is no one's child)
  std::uint32_t filled = 0;     // of a divided cell: bit q set when quarter q holds nodes
};

class QuadTree {
 public:
  // Rebuilds the tree over `p`. The order of the nodes is kept from the last build, which it mostly
  // already is after a small step, and every division is stable: the tree is a function of the positions
  // and of the steps before, never of timing.
  void build(const Vectors& p) {
    const std::size_t n = p.x.size();
    if (order_.size() != n) {
      order_.resize(n);
      for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::uint32_t>(i);
      scratch_.resize(n);
      where_.resize(n);
      x_.resize(n);
      y_.resize(n);
    }
    double minX = p.x[0], maxX = p.x[0], minY = p.y[0], maxY = p.y[0];
    for (std::size_t i = 1; i < n; ++i) {
      minX = std::min(minX, p.x[i]);
      maxX = std::max(maxX, p.x[i]);
      minY = std::min(minY, p.y[i]);
      maxY = std::max(maxY, p.y[i]);
    }
    const double half = std::max(maxX - minX, maxY - minY) * 0.5;
    cells_.clear();
    Cell root;
    root.centreX = (minX + maxX) * 0.5;
    root.centreY = (minY + maxY) * 0.5;
    root.half = half;
    root.end = static_cast<std::uint32_t>(n);
    cells_.push_back(root);
    // Cells this small hold nodes that lie on top of each other, however many: they push one by one.
    divide(p, 0, half * 0x1p-40);
    // The positions in the tree's order, so that a cell's nodes are read from one run of memory.
    for (std::size_t at = 0; at < n; ++at) {
      const std::uint32_t node = order_[at];
      where_[node] = static_cast<std::uint32_t>(at);
      x_[at] = p.x[node];
      y_[at] = p.y[node];
    }
  }

  // The push of every other node on node `i`, added to (pushX, pushY): each node or group at Δ from it
  // pushes with k² × its nodes ÷ |Δ|, along Δ. Two nodes closer than 0.01 part in a direction fixed by
  // their indices, each push the opposite of the other's.
  void push(std::uint32_t i, double kSquared, double& pushX, double& pushY) const {
    const double x = x_[where_[i]];
    const double y = y_[where_[i]];
    std::uint32_t stack[256];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Cell& cell = cells_[stack[--top]];
      if (cell.children == 0) {
        for (std::uint32_t at = cell.begin; at < cell.end; ++at) {
          const double deltaX = x - x_[at];
          const double deltaY = y - y_[at];
          const double squared = deltaX * deltaX + deltaY * deltaY;
          if (squared >= 0.0001) {
            const double force = kSquared / squared;
            pushX += deltaX * force;
            pushY += deltaY * force;
          } else if (const std::uint32_t j = order_[at]; j != i) {
            parting(i, j, kSquared, pushX, pushY);
          }
        }
        continue;
      }
      const double deltaX = x - cell.massX;
      const double deltaY = y - cell.massY;
      const double squared = deltaX * deltaX + deltaY * deltaY;
      if (squared > cell.reach && (std::abs(x - cell.centreX) > cell.half || std::abs(y - cell.centreY) > cell.half)) {
        const double force = kSquared * cell.mass / squared;
        pushX += deltaX * force;
        pushY += deltaY * force;
        continue;
      }
      for (std::uint32_t quarter = 4; quarter-- > 0;)
        if (cell.filled & (1u << quarter)) stack[top++] = cell.children + quarter;
    }
  }

  // The nodes in the tree's order: neighbours in it are near each other on the plane.
  const std::vector<std::uint32_t>& order() const noexcept { return order_; }

 private:
  // The push of node j on node i when they lie on top of each other (Δ from a fixed table, |Δ| 0.05).
  static void parting(std::uint32_t i, std::uint32_t j, double kSquared, double& pushX, double& pushY) {
    const std::uint32_t low = std::min(i, j), high = std::max(i, j);
    const double sign = i < j ? 1.0 : -1.0;
    const double deltaX = sign * (static_cast<double>(low % 7) - 3) * 0.01;
    const double deltaY = sign * (static_cast<double>(high % 5) - 2) * 0.01;
    const double force = kSquared / (0.05 * 0.05);
    pushX += deltaX * force;
    pushY += deltaY * force;
  }

  void divide(const Vectors& p, std::size_t index, double smallest) {
    Cell cell = cells_[index];
    cell.mass = static_cast<double>(cell.end - cell.begin);
    cell.reach = (2 * cell.half) * (2 * cell.half) / (kOpening * kOpening);
    if (cell.end - cell.begin <= kLeafSize || cell.half <= smallest) {
      double sumX = 0, sumY = 0;
      for (std::uint32_t at = cell.begin; at < cell.end; ++at) {
        sumX += p.x[order_[at]];
        sumY += p.y[order_[at]];
      }
      cell.massX = sumX / cell.mass;
      cell.massY = sumY / cell.mass;
      cells_[index] = cell;
      return;
    }
    // A stable division into the four quarters.
    const auto quarterOf = [&](std::uint32_t node) {
      return (p.x[node] >= cell.centreX ? 1u : 0u) + (p.y[node] >= cell.centreY ? 2u : 0u);
    };
    std::uint32_t counts[4] = {0, 0, 0, 0};
    for (std::uint32_t at = cell.begin; at < cell.end; ++at) ++counts[quarterOf(order_[at])];
    std::uint32_t starts[4];
    starts[0] = cell.begin;
    for (int q = 1; q < 4; ++q) starts[q] = starts[q - 1] + counts[q - 1];
    std::uint32_t next[4] = {starts[0], starts[1], starts[2], starts[3]};
    for (std::uint32_t at = cell.begin; at < cell.end; ++at) {
      const std::uint32_t node = order_[at];
      scratch_[next[quarterOf(node)]++] = node;
    }
    std::copy(scratch_.begin() + cell.begin, scratch_.begin() + cell.end, order_.begin() + cell.begin);

    cell.children = static_cast<std::uint32_t>(cells_.size());
    const double quarterHalf = cell.half * 0.5;
    for (std::uint32_t q = 0; q < 4; ++q) {
      Cell child;
      child.centreX = cell.centreX + ((q & 1) ? quarterHalf : -quarterHalf);
      child.centreY = cell.centreY + ((q & 2) ? quarterHalf : -quarterHalf);
      child.half = quarterHalf;
      child.begin = starts[q];
      child.end = starts[q] + counts[q];
      cells_.push_back(child);
    }
    double sumX = 0, sumY = 0;
    for (std::uint32_t q = 0; q < 4; ++q) {
      const std::size_t child = std::size_t{cell.children} + q;
      if (cells_[child].begin == cells_[child].end) continue;
      cell.filled |= 1u << q;
      divide(p, child, smallest);
      sumX += cells_[child].massX * cells_[child].mass;
      sumY += cells_[child].massY * cells_[child].mass;
    }
    cell.massX = sumX / cell.mass;
    cell.massY = sumY / cell.mass;
    cells_[index] = cell;
  }

  std::vector<Cell> cells_;
  std::vector<std::uint32_t> order_;     // the nodes in the tree's order
  std::vector<std::uint32_t> where_;     // each node's place in that order
  std::vector<double> x_, y_;            // the positions in that order
  std::vector<std::uint32_t> scratch_;
};

// Scales and moves the points, keeping their shape, so that they fill the square of side `size` along the
// longer of their two spreads and sit in its middle along the other.
void fitInto(Vectors& p, double size) {
  const std::size_t n = p.x.size();
  const auto [minX, maxX] = std::minmax_element(p.x.begin(), p.x.end());
  const auto [minY, maxY] = std::minmax_element(p.y.begin(), p.y.end());
  const double spread = std::max(*maxX - *minX, *maxY - *minY);
  const double c = size * 0.5;
  if (!(spread > 0) || !std::isfinite(spread)) {
    std::fill(p.x.begin(), p.x.end(), c);
    std::fill(p.y.begin(), p.y.end(), c);
    return;
  }
  const double scale = size / spread;
  const double middleX = (*minX + *maxX) * 0.5;
  const double middleY = (*minY + *maxY) * 0.5;
  // The last clamp only takes back a rounding error at the far edge.
  for (std::size_t i = 0; i < n; ++i) {
    p.x[i] = std::clamp(c + (p.x[i] - middleX) * scale, 0.0, size);
    p.y[i] = std::clamp(c + (p.y[i] - middleY) * scale, 0.0, size);
  }
}

}  // namespace

std::vector<Point> positions(const LibraryGraph& graph, double size, std::optional<int> iterations) {
  if (!std::isfinite(size) || !(size > 0)) throw std::invalid_argument("GraphLayout: size must be positive");
  if (iterations && *iterations < 0) throw std::invalid_argument("GraphLayout: negative iteration count");

  const std::size_t n = graph.nodes.size();
  const double S = size;
  const double c = S * 0.5;
  if (n == 0) return {};
  if (n == 1) return {Point{c, c}};

  Vectors p(n);
  const double rootN = std::sqrt(static_cast<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const double index = static_cast<double>(i);
    const CosSin angle = cosSin(index * kGoldenAngle);
    const double radius = S * 0.45 * std::sqrt(index + 0.5) / rootN;
    p.x[i] = c + radius * angle.cos;
    p.y[i] = c + radius * angle.sin;
  }

  const int rounds = iterations ? *iterations : defaultIterations(n);
  if (rounds == 0) {
    std::vector<Point> points(n);
    for (std::size_t i = 0; i < n; ++i) points[i] = {p.x[i], p.y[i]};
    return points;
  }
  const double k = std::sqrt(S * S / static_cast<double>(n)) * 0.8;
  const double kSquared = k * k;
  // The pull to the centre holds a cloud of nodes at about the spiral's radius (the push out of n nodes,
  // k² n ÷ r at its rim, equals the pull there), so parts of the graph that no edge joins stay near.
  const double gravity = kSquared * static_cast<double>(n) / (S * 0.45 * S * 0.45);
  // The temperature falls from a tenth of the side to its floor at the last step, fast at first and
  // slowly at the end, so that the nodes come to rest whatever the count.
  const double floor = S / 500;
  const double hottest = S / 10;

  Vectors d(n);
  QuadTree tree;
  const unsigned helpers = n >= kParallelFrom ? std::max(1u, std::thread::hardware_concurrency()) - 1 : 0;
  const std::size_t runs = (n + kRun - 1) / kRun;
  // Runs work(run) for every run of kRun nodes, on the helper threads too for a large graph.
  const auto forEachRun = [&](std::size_t count, const std::function<void(std::size_t)>& work) {
    if (helpers > 0) {
      WorkerPool::shared().forEach(count, helpers, work);
    } else {
      for (std::size_t run = 0; run < count; ++run) work(run);
    }
  };

  // Each node's edges in the order of graph.edges, an edge's own end before its far end, so that a node
  // sums its pulls in the order one pass over the edges would, whichever thread sums them.
  struct EdgeEnd {
    std::uint32_t edge;
    bool from;  // the node is the edge's `from`: the pull is taken off
  };
  std::vector<std::uint32_t> firstEnd(n + 1, 0);
  for (const LibraryGraph::Edge& edge : graph.edges) {
    ++firstEnd[edge.from + 1];
    ++firstEnd[edge.to + 1];
  }
  for (std::size_t i = 0; i < n; ++i) firstEnd[i + 1] += firstEnd[i];
  std::vector<EdgeEnd> ends(firstEnd[n]);
  {
    std::vector<std::uint32_t> next(firstEnd.begin(), firstEnd.end() - 1);
    for (std::uint32_t e = 0; e < graph.edges.size(); ++e) {
      ends[next[graph.edges[e].from]++] = {e, true};
      ends[next[graph.edges[e].to]++] = {e, false};
    }
  }
  Vectors pulls(graph.edges.size());
  const std::size_t edgeRuns = (graph.edges.size() + kRun - 1) / kRun;

  for (int round = 0; round < rounds; ++round) {
    const double left = rounds > 1 ? 1.0 - static_cast<double>(round) / static_cast<double>(rounds - 1) : 1.0;
    const double t = floor + (hottest - floor) * (left * left);

    // Repulsion, node by node in the tree's order, each node's push summed on one thread.
    tree.build(p);
    const std::vector<std::uint32_t>& order = tree.order();
    forEachRun(runs, [&](std::size_t run) {
      const std::size_t end = std::min(n, (run + 1) * kRun);
      for (std::size_t at = run * kRun; at < end; ++at) {
        const std::uint32_t i = order[at];
        double pushX = 0, pushY = 0;
        tree.push(i, kSquared, pushX, pushY);
        d.x[i] = pushX;
        d.y[i] = pushY;
      }
    });

    // Attraction along the edges; links pull harder than the folder structure.
    forEachRun(edgeRuns, [&](std::size_t run) {
      const std::size_t end = std::min(graph.edges.size(), (run + 1) * kRun);
      for (std::size_t e = run * kRun; e < end; ++e) {
        const LibraryGraph::Edge& edge = graph.edges[e];
        const double deltaX = p.x[edge.from] - p.x[edge.to];
        const double deltaY = p.y[edge.from] - p.y[edge.to];
        double distance = std::sqrt(deltaX * deltaX + deltaY * deltaY);
        double force;
        if (distance <= 0.01) {
          distance = 0.01;
          force = 0.0001 / k;
        } else {
          force = distance * distance / k;
        }
        force *= edge.isLink ? 1.0 : 0.6;
        pulls.x[e] = deltaX / distance * force;
        pulls.y[e] = deltaY / distance * force;
      }
    });

    // Each node's pulls, the pull to the centre, then a step of at most the temperature.
    forEachRun(runs, [&](std::size_t run) {
      const std::size_t end = std::min(n, (run + 1) * kRun);
      for (std::size_t i = run * kRun; i < end; ++i) {
        for (std::uint32_t at = firstEnd[i]; at < firstEnd[i + 1]; ++at) {
          const EdgeEnd edgeEnd = ends[at];
          if (edgeEnd.from) {
            d.x[i] -= pulls.x[edgeEnd.edge];
            d.y[i] -= pulls.y[edgeEnd.edge];
          } else {
            d.x[i] += pulls.x[edgeEnd.edge];
            d.y[i] += pulls.y[edgeEnd.edge];
          }
        }
        d.x[i] += gravity * (c - p.x[i]);
        d.y[i] += gravity * (c - p.y[i]);
        double length = std::sqrt(d.x[i] * d.x[i] + d.y[i] * d.y[i]);
        if (length <= 0.0001) length = 0.0001;
        const double step = std::min(t, length);
        p.x[i] += step * (d.x[i] / length);
        p.y[i] += step * (d.y[i] / length);
      }
    });
  }

  fitInto(p, S);
  std::vector<Point> points(n);
  for (std::size_t i = 0; i < n; ++i) points[i] = {p.x[i], p.y[i]};
  return points;
}

std::string key(const LibraryGraph& graph, double size, std::optional<int> iterations) {
  // The way of laying out is named first: a change to it must give new keys.
  std::string input = "quadtree layout 1\n";
  const auto append = [&](std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) input += static_cast<char>((value >> shift) & 0xFF);
  };
  append(graph.nodes.size());
  append(std::bit_cast<std::uint64_t>(size));
  append(static_cast<std::uint64_t>(iterations ? *iterations : defaultIterations(graph.nodes.size())));
  input.reserve(input.size() + graph.edges.size() * 17);
  for (const LibraryGraph::Edge& edge : graph.edges) {
    append(edge.from);
    append(edge.to);
    input += edge.isLink ? '\1' : '\0';
  }
  return Crypto::sha256Hex(input);
}

}  // namespace sundrelane::GraphLayout
