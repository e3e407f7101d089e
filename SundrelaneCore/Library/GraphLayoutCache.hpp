#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "Library/GraphLayout.hpp"

// The last Library graph layout, kept in one file between runs, so that a start with an unchanged graph
// lays nothing out. The file holds the layout's key (GraphLayout::key: a digest of the node count and
// the edges, no page name) and the points, nothing else: "orvik graph layout 1", the key and the number
// of points on lines of their own, then each point's x and y as IEEE doubles, little-endian.
//
// Stateless: any thread; writes of one file must be ordered by the caller.
namespace sundrelane::GraphLayoutCache {

// The points kept in `file` under `key`: exactly `count` of them, each coordinate finite and within 0 and
// `size`. Nothing when there is no file, it cannot be read, is kept under another key or is damaged in
// any way. Never throws but std::bad_alloc.
std::optional<std::vector<GraphLayout::Point>> read(const std::filesystem::path& file, std::string_view key,
                                                     std::size_t count, double size);

// Replaces `file` with `points` kept under `key` (atomically, 0600; the folder is made when missing).
// Throws FileWriteError; the earlier file then stays whole.
void write(const std::filesystem::path& file, std::string_view key, const std::vector<GraphLayout::Point>& points);

}  // namespace sundrelane::GraphLayoutCache
