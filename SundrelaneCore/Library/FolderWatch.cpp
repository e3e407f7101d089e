#include "Library/FolderWatch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sundrelane {
namespace {

// Every change that can alter what a scan finds: entries made, removed or renamed in a folder, a file
// written or touched, a folder itself removed or moved.
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                   IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::~FolderWatch() { close(); }

void FolderWatch::close() noexcept {
  if (queue_ >= 0) ::close(queue_);
  queue_ = -1;
  folders_.clear();
}

void FolderWatch::restart() noexcept {
  // Closing a queue that holds watches waits for the kernel to retire them, milliseconds and far more on
  // a busy system, so a working queue is kept: its watches are removed one by one and what it still
  // holds (their removal notices, changes the caller has acted on) is read away.
  if (queue_ >= 0) {
    for (const auto& [watch, path] : folders_) ::inotify_rm_watch(queue_, watch);
    folders_.clear();
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(queue_, buffer, sizeof buffer);
      if (got > 0 || (got < 0 && errno == EINTR)) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      break;
    }
  }
  close();
  queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

void FolderWatch::add(int descriptor, const std::string& path) {
  if (queue_ < 0) return;
  // The descriptor's own entry names the very folder that was opened, not whatever its path names now.
  const std::string entry = "/proc/self/fd/" + std::to_string(descriptor);
  const int watch = ::inotify_add_watch(queue_, entry.c_str(), kChanges);
  if (watch < 0) close();
  else folders_[watch] = path;
}

std::optional<std::vector<std::string>> FolderWatch::changes() {
  if (queue_ < 0) return std::nullopt;
  std::vector<std::string> paths;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(queue_, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close();
      return std::nullopt;
    }
    for (ssize_t at = 0; at < got;) {
      struct inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        close();
        return std::nullopt;
      }
      const auto folder = folders_.find(event.wd);
      if (folder == folders_.end()) continue;
      if (event.len > 0) paths.push_back(folder->second + std::string(name, ::strnlen(name, event.len)));
      else if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) paths.push_back(folder->second);
    }
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

}  // namespace sundrelane
