#include "Library/GraphLayout.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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

// Positions and displacements as separate coordinate arrays, so the pair loop runs over contiguous doubles.
struct Vectors {
  std::vector<double> x, y;
  explicit Vectors(std::size_t n) : x(n, 0.0), y(n, 0.0) {}
};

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
  const double k = std::sqrt(S * S / static_cast<double>(n)) * 0.8;
  const double kSquared = k * k;
  const double floor = S / 500;
  double t = S / 10;

  Vectors d(n);
  for (int round = 0; round < rounds; ++round) {
    std::fill(d.x.begin(), d.x.end(), 0.0);
    std::fill(d.y.begin(), d.y.end(), 0.0);

    // Repulsion between every pair. Nodes on top of each other part in a direction fixed by their indices.
    for (std::size_t i = 0; i < n; ++i) {
      const double xi = p.x[i];
      const double yi = p.y[i];
      double dxi = d.x[i];
      double dyi = d.y[i];
      for (std::size_t j = i + 1; j < n; ++j) {
        double deltaX = xi - p.x[j];
        double deltaY = yi - p.y[j];
        double distance = std::sqrt(deltaX * deltaX + deltaY * deltaY);
        if (distance < 0.01) {
          deltaX = (static_cast<double>(i % 7) - 3) * 0.01;
          deltaY = (static_cast<double>(j % 5) - 2) * 0.01;
          distance = 0.05;
        }
        const double force = kSquared / distance;
        const double pushX = deltaX / distance * force;
        const double pushY = deltaY / distance * force;
        dxi += pushX;
        dyi += pushY;
        d.x[j] -= pushX;
        d.y[j] -= pushY;
      }
      d.x[i] = dxi;
      d.y[i] = dyi;
    }

    // Attraction along the edges; links pull harder than the folder structure.
    for (const LibraryGraph::Edge& edge : graph.edges) {
      const std::size_t a = edge.from;
      const std::size_t b = edge.to;
      const double deltaX = p.x[a] - p.x[b];
      const double deltaY = p.y[a] - p.y[b];
      double distance = std::sqrt(deltaX * deltaX + deltaY * deltaY);
      double force;
      if (distance <= 0.01) {
        distance = 0.01;
        force = 0.0001 / k;
      } else {
        force = distance * distance / k;
      }
      force *= edge.isLink ? 1.0 : 0.6;
      const double pullX = deltaX / distance * force;
      const double pullY = deltaY / distance * force;
      d.x[a] -= pullX;
      d.y[a] -= pullY;
      d.x[b] += pullX;
      d.y[b] += pullY;
    }

    // A gentle pull to the centre, then a step of at most the temperature, kept inside the square.
    for (std::size_t i = 0; i < n; ++i) {
      d.x[i] += k * ((c - p.x[i]) * 0.02) / S * 10;
      d.y[i] += k * ((c - p.y[i]) * 0.02) / S * 10;
      double length = std::sqrt(d.x[i] * d.x[i] + d.y[i] * d.y[i]);
      if (length <= 0.0001) length = 0.0001;
      const double step = std::min(t, length);
      const auto move = [&](double position, double displacement) {
        const double moved = position + step * (displacement / length);
        if (moved <= 0) return 0.0;
        if (moved > S) return S;
        return moved;
      };
      p.x[i] = move(p.x[i], d.x[i]);
      p.y[i] = move(p.y[i], d.y[i]);
    }

    t = std::max(t * 0.97, floor);
  }

  std::vector<Point> points(n);
  for (std::size_t i = 0; i < n; ++i) points[i] = {p.x[i], p.y[i]};
  return points;
}

}  // namespace sundrelane::GraphLayout
