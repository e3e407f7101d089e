#pragma once

// Small file helpers shared by the Library store's tests.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Library/Page.hpp"

namespace orvik::test::library {

namespace fs = std::filesystem;

// A page with these texts, no tags unless given, and both dates at the epoch.
inline sundrelane::Page pageOf(std::string title, std::string body, std::vector<std::string> tags = {}) {
  sundrelane::Page page;
  page.title = std::move(title);
  page.body = std::move(body);
  page.tags = std::move(tags);
  return page;
}

// Writes `text` to `path`, making its folders first.
inline void writeText(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below `folder` (links described, never followed) with each file's content, so a test can
// show that nothing changed there.
inline std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string key = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink())
      tree[key] = "-> " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      tree[key] = readText(entry.path());
    else
      tree[key] = "(folder)";
  }
  return tree;
}

inline std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Sets a file's modification time (the link itself is never followed).
inline void setModificationTime(const fs::path& path, const struct timespec& when) {
  const struct timespec times[2] = {when, when};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline struct timespec modificationTime(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mtim;
}

}  // namespace orvik::test::library
