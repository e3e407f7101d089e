/*
 * Wraps a directory descriptor and does its file work relative to it, so a path is walked one
 * checked name at a time. Names pass staysInFolder before they reach the system, directly or
 * through entryName, and failures come out as SafeFileWriteError. Reading, replacing and flushing
 * go through Files, whose own errors are translated here. Each handle closes its descriptor once;
 * moving hands it over and leaves -1 behind.
 */
#include "Library/FolderHandle.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "Platform/Files.hpp"

namespace sundrelane {
namespace {

// Gives the checked name as an owned, NUL-terminated string for the system calls. An empty name
// passes, so callers that must refuse it test for it themselves.
std::string entryName(std::string_view name) {
  if (!FolderHandle::staysInFolder(name)) throw SafeFileWriteError::unsafePath();
  return std::string(name);
}

}  // namespace

// The explicit length 2 keeps the NUL in the searched set; a view made from the literal alone
// would end before it and look for "/" only.
bool FolderHandle::staysInFolder(std::string_view name) noexcept {
  // Names reach the system as C strings, so one holding a NUL would name a shorter entry.
  return name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

FolderHandle FolderHandle::openRoot(const std::filesystem::path& root) {
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw SafeFileWriteError::io(errno);
  return FolderHandle(fd);
}

FolderHandle FolderHandle::open(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                bool create) {
  FolderHandle folder = openRoot(root);
  // The child is opened while its parent is still open; the move assignment then closes the
  // parent. However deep the path, no more than two of these descriptors are open at once.
  for (const std::string& name : folders) folder = folder.child(name, create);
  return folder;
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number, which the
  // process may reuse for another file.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FolderHandle FolderHandle::duplicate() const {
  // F_DUPFD_CLOEXEC sets close-on-exec in the same step, which plain dup would not do, so a
  // program started by another thread cannot inherit the copy.
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) throw SafeFileWriteError::io(errno);
  return FolderHandle(fd);
}

FolderHandle FolderHandle::reopened() const {
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw SafeFileWriteError::io(errno);
  return FolderHandle(fd);
}

FolderHandle FolderHandle::child(std::string_view name, bool create) const {
  const std::string entry = entryName(name);
  // "Exists" is fine: whatever holds the name is judged by the open below.
  if (create && ::mkdirat(fd_, entry.c_str(), 0755) != 0 && errno != EEXIST) throw SafeFileWriteError::io(errno);
  const int fd = ::openat(fd_, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A symbolic link can be reported as either error when O_NOFOLLOW and O_DIRECTORY are
    // combined, and a plain file gives ENOTDIR. Both mean the name holds something that must not
    // be entered.
    if (error == ELOOP || error == ENOTDIR) throw SafeFileWriteError::unsafePath();
    throw SafeFileWriteError::io(error);
  }
  return FolderHandle(fd);
}

std::optional<struct stat> FolderHandle::status(std::string_view name) const {
  // Called once per page by every rescan, so the name is made a C string on the stack, not the heap.
  if (!staysInFolder(name)) throw SafeFileWriteError::unsafePath();
  // Keeps the copy below inside `entry`: a name of exactly NAME_MAX bytes still leaves the last
  // place for the NUL.
  if (name.size() > NAME_MAX) throw SafeFileWriteError::io(ENAMETOOLONG);
  char entry[NAME_MAX + 1];
  name.copy(entry, name.size());
  entry[name.size()] = '\0';
  struct stat info {};
  if (::fstatat(fd_, entry, &info, AT_SYMLINK_NOFOLLOW) == 0) return info;
  if (errno == ENOENT) return std::nullopt;
  throw SafeFileWriteError::io(errno);
}

std::optional<std::string> FolderHandle::readFile(std::string_view name, struct stat* attributes,
                                                  std::size_t maxBytes) const {
  std::string content;
  if (!readFile(name, content, attributes, maxBytes)) return std::nullopt;
  return content;
}

bool FolderHandle::readFile(std::string_view name, std::string& into, struct stat* attributes,
                            std::size_t maxBytes) const {
  const std::string entry = entryName(name);
  try {
    return Files::readFileAt(fd_, entry, into, maxBytes, attributes);
  } catch (const FileReadError& error) {
    // ELOOP means a link only when it comes from the open; other failures keep their error number.
    const bool link = error.kind() == FileReadError::Case::open && error.errorNumber() == ELOOP;
    throw link ? SafeFileWriteError::unsafePath() : SafeFileWriteError::io(error.errorNumber());
  }
}

// Tries one call for the whole relative path first and falls back to opening folder by folder with
// child(). Both ways report a missing folder or file as nothing and a link on the way as
// unsafePath.
std::optional<std::string> FolderHandle::readFileBelow(std::span<const std::string> folders,
                                                       std::string_view name) const {
  if (folders.empty()) return readFile(name);
  std::string relative;
  for (const std::string& folder : folders) {
    // An empty first folder would make the joined path start with "/", which the system reads as
    // absolute. With folders "a" and "b" and name "c.md" the path is "a/b/c.md".
    if (folder.empty()) throw SafeFileWriteError::unsafePath();
    relative += entryName(folder) + '/';
  }
  relative += entryName(name);
  // Set once the system turned the one call down: the rest open folder by folder at once.
  static std::atomic<bool> oneCallRefused = false;
  // The flag is shared by all handles of the process. Relaxed order is enough because no other
  // data depends on it: a thread that misses the change merely tries the one call again.
  if (!oneCallRefused.load(std::memory_order_relaxed)) {
    std::string content;
    try {
      if (!Files::readFileBeneath(fd_, relative, content, defaultMaxReadBytes)) return std::nullopt;
      return content;
    } catch (const FileReadError& error) {
      const int number = error.errorNumber();
      const bool opening = error.kind() == FileReadError::Case::open;
      if (opening && (number == ELOOP || number == EXDEV || number == ENOTDIR)) throw SafeFileWriteError::unsafePath();
      // Only a refusal of the call itself, ENOSYS or EPERM at the open, leads on to the slower
      // way. Any other error is final.
      if (!opening || (number != ENOSYS && number != EPERM)) throw SafeFileWriteError::io(number);
      oneCallRefused.store(true, std::memory_order_relaxed);
    }
  }
  std::optional<FolderHandle> folder;
  try {
    for (const std::string& next : folders) folder = (folder ? *folder : *this).child(next, /*create=*/false);
  } catch (const SafeFileWriteError& error) {
    // Only child() runs inside this try, so ENOENT here means a missing folder, which counts as a
    // missing file.
    if (error == SafeFileWriteError::io(ENOENT)) return std::nullopt;
    throw;
  }
  return folder->readFile(name);
}

void FolderHandle::replaceFile(std::string_view name, std::string_view data, mode_t mode,
                               Files::FolderSync sync) const {
  // entryName lets an empty name through, so it is refused here before any write.
  if (name.empty()) throw SafeFileWriteError::unsafePath();
  try {
    Files::replaceAtomicallyAt(fd_, entryName(name), data, mode, sync);
  } catch (const FileWriteError& error) {
    throw SafeFileWriteError::io(error.errorNumber());
  }
}

void FolderHandle::sync() const {
  try {
    Files::syncFolder(fd_);
  } catch (const FileWriteError& error) {
    throw SafeFileWriteError::io(error.errorNumber());
  }
}

bool FolderHandle::removeFile(std::string_view name) const {
  if (name.empty()) throw SafeFileWriteError::unsafePath();
  const std::string entry = entryName(name);
  if (::unlinkat(fd_, entry.c_str(), 0) == 0) return true;
  if (errno == ENOENT) return false;
  throw SafeFileWriteError::io(errno);
}

std::vector<FolderHandle::Entry> FolderHandle::entries() const {
  // A descriptor of its own: the listing moves its position, and closedir closes it.
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw SafeFileWriteError::io(errno);
  DIR* stream = ::fdopendir(fd);
  // fdopendir takes over the descriptor only when it succeeds, so after a failure it is closed
  // here, with errno saved first.
  if (stream == nullptr) {
    const int error = errno;
    ::close(fd);
    throw SafeFileWriteError::io(error);
  }
  std::vector<Entry> list;
  for (;;) {
    // readdir returns null both at the end and on an error, and leaves errno alone at the end.
    // Clearing it before each call is what tells the two apart.
    errno = 0;
    const dirent* item = ::readdir(stream);
    if (item == nullptr) break;
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    list.push_back({item->d_name, item->d_type});
  }
  // Read before closedir, which may change errno.
  const int error = errno;
  ::closedir(stream);
  if (error != 0) throw SafeFileWriteError::io(error);
  return list;
}

}  // namespace sundrelane
