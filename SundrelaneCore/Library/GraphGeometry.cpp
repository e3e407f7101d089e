/*
 * Places a laid-out graph on the screen and answers what lies where. Layout points go through
 * screenAll, and the resulting screen points feed both HitGrid, which finds the dot under a
 * position, and placeNames, which chooses the names that fit without overlap. Points must stay in
 * the order of the graph's nodes, since the index is the only link between them. A HitGrid copies
 * its points, so it must be built anew when the view changes.
 */
#include "Library/GraphGeometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace sundrelane::GraphGeometry {

namespace {

using Kind = LibraryGraph::Kind;

// The largest hit radius: the grid's cell side, so a query looks at the cells within one cell of it.
constexpr double kCell = 15;

}  // namespace

double clampZoom(double zoom) noexcept { return std::clamp(zoom, minZoom, maxZoom); }
double zoomedIn(double zoom) noexcept { return clampZoom(zoom * zoomStep); }
double zoomedOut(double zoom) noexcept { return clampZoom(zoom / zoomStep); }

// An area of 800 by 600 gives 540, which leaves 30 free on the shorter sides. The floor of 50
// keeps the side positive for tiny or empty areas.
double fittedSide(Size area) noexcept { return std::max(50.0, std::min(area.width, area.height) - 60); }

// Fits the layout square into the middle of the area, then zooms about the area's centre. Pan is
// added last, so it is in screen units whatever the zoom. In an area 800 wide and 600 high, layout
// x = 0 falls at 130; zoom 2 without pan moves it to 400 + (130 - 400) * 2 = -140.
Point screen(Point at, Size area, View view) noexcept {
  const double side = fittedSide(area);
  const double cx = area.width / 2;
  const double cy = area.height / 2;
  const double bx = (area.width - side) / 2 + side * at.x / layoutSide;
  const double by = (area.height - side) / 2 + side * at.y / layoutSide;
  return {cx + (bx - cx) * view.zoom + view.panX, cy + (by - cy) * view.zoom + view.panY};
}

std::vector<Point> screenAll(std::span<const Point> layout, Size area, View view) {
  std::vector<Point> out;
  out.reserve(layout.size());
  for (const Point& at : layout) out.push_back(screen(at, area, view));
  return out;
}

double dotRadius(Kind kind) noexcept {
  switch (kind) {
    case Kind::section: return 9;
    case Kind::folder: return 5.5;
    case Kind::page: return 3.5;
  }
  return 3.5;
}

// The largest result, 9 + 6 = 15 for a section, must not exceed kCell, or HitGrid::nearest would
// miss dots more than one cell away.
double hitRadius(Kind kind) noexcept { return dotRadius(kind) + 6; }

bool drawable(const LibraryGraph& graph, std::span<const Point> positions) noexcept {
  return !positions.empty() && positions.size() == graph.nodes.size();
}

HitGrid::HitGrid(const LibraryGraph& graph, std::span<const Point> points, Size area) {
  // A grid left empty here makes nearest() answer nothing.
  if (!drawable(graph, points)) return;
  points_.assign(points.begin(), points.end());
  radii_.reserve(points.size());
  for (const auto& node : graph.nodes) radii_.push_back(static_cast<float>(hitRadius(node.kind)));
  // The area and a margin of one cell around it; nodes beyond cannot be under a point of the area.
  columns_ = static_cast<int>(std::ceil(std::max(area.width, 0.0) / kCell)) + 2;
  // A height of 100 gives ceil(6.67) + 2 = 9 rows: row 0 covers -15 to 0, rows 1 to 7 cover 0 to
  // 105, and row 8 is the margin below.
  rows_ = static_cast<int>(std::ceil(std::max(area.height, 0.0) / kCell)) + 2;
  std::vector<std::ptrdiff_t> cells(points_.size());
  cellStart_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_) + 1, 0);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    cells[i] = cellOf(points_[i].x, points_[i].y);
    // Counted one place further on, so that the running sum below turns the counts into start
    // positions.
    if (cells[i] >= 0) ++cellStart_[static_cast<std::size_t>(cells[i]) + 1];
  }
  // Counts of 2, 0 and 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5. Cell c then owns the
  // places from cellStart_[c] up to, but not including, cellStart_[c + 1]; equal values mean an
  // empty cell.
  for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cellNodes_.resize(cellStart_.back());
  // The next free place of each cell; a copy, because cellStart_ itself must keep the starts for
  // nearest().
  std::vector<std::uint32_t> filled(cellStart_.begin(), cellStart_.end() - 1);
  // In node order within each cell.
  for (std::size_t i = 0; i < points_.size(); ++i)
    if (cells[i] >= 0) cellNodes_[filled[static_cast<std::size_t>(cells[i])]++] = static_cast<std::uint32_t>(i);
}

// Gives the row-by-row cell number, or -1 for a point outside the grid. With kCell 15, x = -10
// lands in margin column 0, while x = -20 gives column -1 and is left out. The range is tested on
// doubles because converting a value too large for the integer type is undefined.
std::ptrdiff_t HitGrid::cellOf(double x, double y) const noexcept {
  if (!std::isfinite(x) || !std::isfinite(y)) return -1;
  const double column = std::floor(x / kCell) + 1;
  const double row = std::floor(y / kCell) + 1;
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return -1;
  return static_cast<std::ptrdiff_t>(row) * columns_ + static_cast<std::ptrdiff_t>(column);
}

std::optional<std::size_t> HitGrid::nearest(Point at) const noexcept {
  if (points_.empty() || !std::isfinite(at.x) || !std::isfinite(at.y)) return std::nullopt;
  std::optional<std::size_t> best;
  double bestDistance = 0;
  const double column = std::floor(at.x / kCell) + 1;
  const double row = std::floor(at.y / kCell) + 1;
  for (double r = row - 1; r <= row + 1; ++r) {
    for (double c = column - 1; c <= column + 1; ++c) {
      if (c < 0 || r < 0 || c >= columns_ || r >= rows_) continue;
      const auto cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
      for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
        const std::size_t i = cellNodes_[k];
        const double d = std::hypot(points_[i].x - at.x, points_[i].y - at.y);
        // Each dot has its own reach, so a near page can be out of reach while a more distant
        // section is hit.
        if (d > radii_[i]) continue;
        // Cells are not visited in node order, so a tie is settled by the lower index to keep the
        // answer independent of the grid.
        if (!best || d < bestDistance || (d == bestDistance && i < *best)) {
          best = i;
          bestDistance = d;
        }
      }
    }
  }
  return best;
}

// Places names greedily: sections first, then folders, then pages, each in node order. A name that
// would overlap one already placed is dropped, never moved, so earlier names win.
std::vector<PlacedName> placeNames(const LibraryGraph& graph, std::span<const Point> points, double zoom,
                                   const std::function<Size(std::size_t)>& measure) {
  std::vector<PlacedName> placed;
  if (!drawable(graph, points)) return placed;
  // The taken rectangles by the cells of a coarse grid they cover, so a name is tested against its
  // neighbours only; the result is the same as testing it against every name placed before.
  constexpr double cell = 64;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> taken;
  // Row in the upper 32 bits, column in the lower; the mask stops a negative column from spilling
  // into the row. Should two cells ever share a key, the result stays right, because the
  // rectangles themselves are compared.
  const auto key = [](std::int64_t column, std::int64_t row) { return (row << 32) ^ (column & 0xffffffff); };
  // Both ends are included: a stretch from 60 to 70 covers cells 0 and 1.
  const auto span = [](double from, double to) {
    return std::pair{static_cast<std::int64_t>(std::floor(from / cell)), static_cast<std::int64_t>(std::floor(to / cell))};
  };
  for (const Kind kind : {Kind::section, Kind::folder, Kind::page}) {
    // Pages come last in the list, so leaving the loop skips nothing else.
    if (kind == Kind::page && zoom < pageNamesFrom) break;
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
      if (graph.nodes[i].kind != kind) continue;
      const Point at = points[i];
      if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
      const Size text = measure(i);
      // The text starts 2 below the dot, and the rectangle adds a margin of 3 at each side and 1
      // above and below. A page at (100, 100) with text 40 by 12 gets left 77, top 104.5, width 46
      // and height 14.
      const Rect rect{at.x - text.width / 2 - 3, at.y + dotRadius(kind) + 2 - 1, text.width + 6, text.height + 2};
      const auto [c0, c1] = span(rect.left, rect.left + rect.width);
      const auto [r0, r1] = span(rect.top, rect.top + rect.height);
      bool free = true;
      for (std::int64_t r = r0; r <= r1 && free; ++r)
        for (std::int64_t c = c0; c <= c1 && free; ++c) {
          const auto found = taken.find(key(c, r));
          if (found == taken.end()) continue;
          for (const std::size_t k : found->second)
            if (placed[k].rect.intersects(rect)) {
              free = false;
              break;
            }
        }
      if (!free) continue;
      // Entered under every cell it covers, so a later name finds it from whichever cell they
      // share. placed.size() is the index the name is about to get, so this must come before the
      // push_back.
      for (std::int64_t r = r0; r <= r1; ++r)
        for (std::int64_t c = c0; c <= c1; ++c) taken[key(c, r)].push_back(placed.size());
      placed.push_back({i, rect});
    }
  }
  return placed;
}

std::size_t colourIndex(const Uuid& id, std::span<const Workspace> sections) noexcept {
  const auto found = std::find_if(sections.begin(), sections.end(), [&](const Workspace& w) { return w.id == id; });
  // An id not in the list gets 0, the same as the first section. Colours repeat after eight: the
  // ninth section also gets 0.
  return found == sections.end() ? 0 : static_cast<std::size_t>(found - sections.begin()) % 8;
}

std::uint32_t sectionColour(std::size_t index, bool dark) noexcept {
  // Teal, orange, indigo, pink, green, brown, purple, cyan.
  constexpr std::array<std::uint32_t, 8> light{0x30B0C7, 0xFF9500, 0x5856D6, 0xFF2D55,
                                               0x34C759, 0xA2845E, 0xAF52DE, 0x32ADE6};
  constexpr std::array<std::uint32_t, 8> darkShades{0x40C8E0, 0xFF9F0A, 0x5E5CE6, 0xFF375F,
                                                    0x30D158, 0xAC8E68, 0xBF5AF2, 0x64D2FF};
  // The remainder keeps any index inside the tables, so callers may pass a plain position.
  return (dark ? darkShades : light)[index % 8];
}

}  // namespace sundrelane::GraphGeometry
