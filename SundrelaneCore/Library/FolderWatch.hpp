#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sundrelane {

// What changed in a set of folders since they were added to it, as the kernel reports it (inotify): an
// entry made, removed, renamed, written or given new attributes, in any of the folders or to a folder
// itself. The set cannot tell, until it is made anew, when the kernel offers no watch, a folder cannot
// be watched, or the kernel lost events (its queue overflowed).
//
// Not thread-safe; the owner orders its calls. Not copyable.
class FolderWatch {
 public:
  FolderWatch() noexcept = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch();

  // Drops the folders watched and starts an empty set.
  void restart() noexcept;
  // Adds the open folder `descriptor` to the set (the folder itself, whatever its path is now), known to
  // the caller as `path` ("" or ending in "/").
  void add(int descriptor, const std::string& path);
  // The paths (a folder's `path` and an entry's name) of the entries that changed since the last call,
  // each once, in no order; empty when nothing did. Nothing when the set cannot tell.
  std::optional<std::vector<std::string>> changes();

 private:
  void close() noexcept;

  int queue_ = -1;  // the inotify descriptor, or -1 when the set cannot tell
  std::unordered_map<int, std::string> folders_;  // by watch
};

}  // namespace sundrelane
