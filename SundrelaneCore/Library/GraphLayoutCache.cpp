/*
 * Keeps a layout as a text head followed by 16 raw bytes a point, and gives it back only when the
 * whole file agrees with what the caller expects. Writer and reader build the head from the same
 * pieces in the same order, so a change to one must be made in the other.
 */
#include "Library/GraphLayoutCache.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "Platform/Files.hpp"

namespace sundrelane::GraphLayoutCache {
namespace {

constexpr std::string_view kHeader = "orvik graph layout 1\n";

void appendDouble(std::string& bytes, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
}

double doubleAt(std::string_view bytes, std::size_t at) {
  std::uint64_t bits = 0;
  // Runs from the last byte down because appendDouble puts the lowest byte first: for 1.0 it meets
  // 3F, then F0, then six zero bytes.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return std::bit_cast<double>(bits);
}

}  // namespace

std::optional<std::vector<GraphLayout::Point>> read(const std::filesystem::path& file, std::string_view key,
                                                     std::size_t count, double size) {
  const std::string head = std::string(kHeader) + std::string(key) + "\n" + std::to_string(count) + "\n";
  std::optional<std::string> bytes;
  try {
    bytes = Files::readFile(file, head.size() + count * 16);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // doubleAt checks no bounds, so the exact size must hold before a point is decoded: a 90-byte
  // head with 3 points needs 138 bytes.
  if (!bytes || bytes->size() != head.size() + count * 16 || !bytes->starts_with(head)) return std::nullopt;
  std::vector<GraphLayout::Point> points(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = doubleAt(*bytes, head.size() + i * 16);
    const double y = doubleAt(*bytes, head.size() + i * 16 + 8);
    // The finite test is needed beside the range: NaN makes all four comparisons false and would
    // pass.
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || x > size || y < 0 || y > size) return std::nullopt;
    points[i] = {x, y};
  }
  return points;
}

void write(const std::filesystem::path& file, std::string_view key, const std::vector<GraphLayout::Point>& points) {
  std::string bytes = std::string(kHeader) + std::string(key) + "\n" + std::to_string(points.size()) + "\n";
  bytes.reserve(bytes.size() + points.size() * 16);
  for (const GraphLayout::Point& point : points) {
    appendDouble(bytes, point.x);
    appendDouble(bytes, point.y);
  }
  Files::makeFolders(file.parent_path());
  Files::replaceAtomically(file, bytes);
}

}  // namespace sundrelane::GraphLayoutCache
