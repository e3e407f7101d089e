/*
 * Checks that a graph layout written to disk comes back bit for bit, and that reading gives
 * nothing when the file or the request does not fit. A layout is asked for by key, number of
 * points and side length. The damage test writes one good file, keeps its bytes, and restores them
 * before each case.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Library/GraphLayoutCache.hpp"
#include "support/TempDir.hpp"

namespace graph_layout_cache_tests {

using namespace sundrelane;
using GraphLayout::Point;
using orvik::test::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kKey(64, 'a');

// A file that cannot be opened gives an empty string.
std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next read.
void put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

TEST(GraphLayoutCache, KeepsThePointsExactlyInAPrivateFile) {
  TempDir temp;
  const fs::path file = temp / "data" / "layout";
  // 0 and 1000 are the two ends of the accepted range. The other values would be changed by
  // rounding to a few decimals.
  const std::vector<Point> points = {{0, 1000}, {0.1, 999.9999999999999}, {500, 0x1.2345p-1000}};
  GraphLayoutCache::write(file, kKey, points);
  EXPECT_EQ(GraphLayoutCache::read(file, kKey, 3, 1000), points);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: reading and writing for the
  // owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A later layout replaces the earlier.
  GraphLayoutCache::write(file, kKey, {{1, 2}});
  EXPECT_EQ(GraphLayoutCache::read(file, kKey, 1, 1000), (std::vector<Point>{{1, 2}}));
  EXPECT_FALSE(GraphLayoutCache::read(file, kKey, 3, 1000));
}

// Whatever is wrong with the file, it gives nothing, and the caller lays the graph out again.
TEST(GraphLayoutCache, GivesNothingForAFileThatDoesNotHoldThisLayout) {
  TempDir temp;
  const fs::path file = temp / "layout";
  GraphLayoutCache::write(file, kKey, {{1, 2}, {3, 4}});
  const std::string good = bytesOf(file);
  // Overwrites the first eight of the last sixteen bytes, lowest byte first, where the x of the
  // last point, 3, is expected. Header, key and length stay as they were, so only a check of the
  // value can refuse the result.
  const auto pointAt = [&](double x) {
    std::string bytes = good;
    const auto bits = std::bit_cast<std::uint64_t>(x);
    for (int i = 0; i < 8; ++i) bytes[bytes.size() - 16 + static_cast<std::size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::string key = kKey;
    std::size_t count = 2;
  };
  // The first two rows leave the file alone and change the request. NaN needs its own row because
  // comparisons such as x < 0 and x > side are both false for it.
  const std::vector<Case> cases = {
      {"another key", [] {}, std::string(64, 'b')},
      {"another count", [] {}, kKey, 3},
      {"cut short", [&] { put(file, good.substr(0, good.size() - 1)); }},
      {"a byte more", [&] { put(file, good + "x"); }},
      {"another header", [&] { put(file, "orvik graph layout 9" + good.substr(good.find('\n'))); }},
      {"a coordinate past the side", [&] { put(file, pointAt(1000.5)); }},
      {"a negative coordinate", [&] { put(file, pointAt(-0.5)); }},
      {"not a number", [&] { put(file, pointAt(std::numeric_limits<double>::quiet_NaN())); }},
      {"no file", [&] { fs::remove(file); }},
      {"a folder in its place", [&] {
         // The file has to go first, since a folder cannot be created where a file stands.
         fs::remove(file);
         fs::create_directory(file);
       }},
  };
  for (const Case& c : cases) {
    // The previous case may have left a file, a folder or nothing, and remove_all copes with each.
    fs::remove_all(file);
    put(file, good);
    // Shows that the restored file is readable, so the refusal below comes from this case's change
    // alone.
    ASSERT_TRUE(GraphLayoutCache::read(file, kKey, 2, 1000)) << c.name;
    c.damage();
    EXPECT_FALSE(GraphLayoutCache::read(file, c.key, c.count, 1000)) << c.name;
  }
}

}  // namespace

}  // namespace graph_layout_cache_tests
