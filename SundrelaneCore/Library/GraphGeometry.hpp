#pragma once

// How the Library graph's layout (a square of side 1000, GraphLayout) is put on screen: the fitted square
// of the drawing area, zoom about the area's centre and pan, the sizes of the dots, which dot is under the
// pointer, where the names go, and each section's colour.
//
// Pure functions and values; any thread. Never throw but std::bad_alloc.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "Library/GraphLayout.hpp"
#include "Library/LibraryGraph.hpp"
#include "Library/Workspace.hpp"

namespace sundrelane::GraphGeometry {

using Point = GraphLayout::Point;

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// The view's own state: zoom about the area's centre, then a pan in points.
struct View {
  double zoom = 1.0;
  double panX = 0;
  double panY = 0;
  bool operator==(const View&) const = default;
};

struct Rect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  // Rectangles that only touch along an edge or at a corner do not intersect.
  bool intersects(const Rect& other) const noexcept {
    return left < other.left + other.width && other.left < left + width && top < other.top + other.height &&
           other.top < top + height;
  }
  bool operator==(const Rect&) const = default;
};

inline constexpr double layoutSide = 1000;
inline constexpr double minZoom = 0.3;
inline constexpr double maxZoom = 6.0;
inline constexpr double zoomStep = 1.25;
// Page names are drawn from this zoom on.
inline constexpr double pageNamesFrom = 1.8;
// The box a name is measured in.
inline constexpr double nameMaxWidth = 240;
inline constexpr double nameMaxHeight = 40;
// The hovered dot's radius, as a multiple of its kind's.
inline constexpr double hoverGrowth = 1.6;

// `zoom` kept within minZoom and maxZoom.
double clampZoom(double zoom) noexcept;
double zoomedIn(double zoom) noexcept;
double zoomedOut(double zoom) noexcept;

// The side of the square the layout is fitted into: 30 points in from the shorter side, never below 50.
double fittedSide(Size area) noexcept;

// The point of the area where the layout point `at` is drawn.
Point screen(Point at, Size area, View view) noexcept;
// `screen` of every point, in order.
std::vector<Point> screenAll(std::span<const Point> layout, Size area, View view);

// In points of the view, whatever the zoom.
double dotRadius(LibraryGraph::Kind kind) noexcept;
double hitRadius(LibraryGraph::Kind kind) noexcept;

// Whether there is anything to draw: as many positions as nodes, and at least one.
bool drawable(const LibraryGraph& graph, std::span<const Point> positions) noexcept;

// The node under a point of the area: the nearest of the nodes within their kind's hit radius (a point
// exactly at the radius is within), the earlier node on equal distances. Built once for a graph's screen
// points in an area; a query looks at the few nodes near the point, not at every node. Points of the
// area only: a node farther outside the area than the largest hit radius is never found.
class HitGrid {
 public:
  HitGrid() = default;
  // `points`: the screen points of `graph`'s nodes, in node order. Nothing is found when their numbers
  // differ.
  HitGrid(const LibraryGraph& graph, std::span<const Point> points, Size area);

  std::optional<std::size_t> nearest(Point at) const noexcept;

 private:
  std::ptrdiff_t cellOf(double x, double y) const noexcept;

  std::vector<Point> points_;
  std::vector<float> radii_;
  int columns_ = 0;
  int rows_ = 0;
  // The nodes of cell c are cellNodes_[cellStart_[c] .. cellStart_[c + 1]).
  std::vector<std::uint32_t> cellStart_;
  std::vector<std::uint32_t> cellNodes_;
};

struct PlacedName {
  std::size_t node = 0;
  Rect rect;
  bool operator==(const PlacedName&) const = default;
};

// The names that fit, first come first served: sections, then folders, then (from zoom pageNamesFrom)
// pages, each kind in node order; a name whose rectangle (the measured text 2 points below its dot,
// centred, widened by 3 points left and right and 1 above and below) meets one already placed is left
// out. `measure(i)` gives the size of node i's name in its kind's font, within nameMaxWidth by
// nameMaxHeight. `points` are the nodes' screen points; nothing is placed when their number differs.
std::vector<PlacedName> placeNames(const LibraryGraph& graph, std::span<const Point> points, double zoom,
                                   const std::function<Size(std::size_t)>& measure);

// The position in `sections` of the section `id` (0 when it is not listed), modulo the eight colours.
std::size_t colourIndex(const Uuid& id, std::span<const Workspace> sections) noexcept;
// The eight section colours, teal, orange, indigo, pink, green, brown, purple and cyan, as 0xRRGGBB in
// their light or dark shades; `index` is taken modulo 8.
std::uint32_t sectionColour(std::size_t index, bool dark) noexcept;

}  // namespace sundrelane::GraphGeometry
