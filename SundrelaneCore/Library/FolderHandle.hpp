#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Library/SafeFileWrite.hpp"
#include "Platform/Files.hpp"

namespace sundrelane {

// An open folder below a trusted root, reached one folder at a time with directory-relative calls that
// never follow a symbolic link. Every operation on it names an entry of this folder only, so once a
// handle is open, links planted later on the way to it cannot redirect what it reads or writes.
// The building block of the Library store's file access; SafeFileWrite is made of it.
//
// Move-only; owns its descriptor and keeps no other state, so any thread may use it, also at once.
// Errors are SafeFileWriteError: `unsafePath` for a name that would leave this folder (see
// staysInFolder) and for a link or non-folder where a folder is needed, `io(errno)` for every other
// failure (an empty name is no entry: io(ENOENT)).
class FolderHandle {
 public:
  // One entry of a folder, as the listing gives it.
  struct Entry {
    std::string name;
    unsigned char type;  // a DT_* value of <dirent.h>; DT_UNKNOWN when the file system does not say
  };

  // Opens `root` itself, following links in its path: the folder is trusted as the user chose it.
  // Throws io(errno).
  static FolderHandle openRoot(const std::filesystem::path& root);

  // Opens root, then each of `folders` in turn below it. With `create`, missing folders are made (0755
  // less the umask); without it a missing one throws io(ENOENT). Throws unsafePath or io.
  static FolderHandle open(const std::filesystem::path& root, const std::vector<std::string>& folders,
                           bool create);

  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  // A second handle on the same open folder (a duplicated descriptor), for keeping it beyond this one's
  // life. Throws io (EMFILE when the process has no descriptor to spare).
  FolderHandle duplicate() const;

  // A handle on the same folder through a descriptor opened anew. Unlike a duplicate, it shares no
  // reference count with this one, so threads that each keep their own do not slow each other's calls.
  // Throws io (EMFILE when the process has no descriptor to spare).
  FolderHandle reopened() const;

  // The sub-folder `name`, made first when `create` and missing. Throws unsafePath when `name` is a link
  // or no folder, io(ENOENT) when missing without `create`, io otherwise.
  FolderHandle child(std::string_view name, bool create) const;

  // The attributes of the entry `name` itself (a link is described, not followed); nothing when there
  // is no such entry. Throws io for any other failure.
  std::optional<struct stat> status(std::string_view name) const;

  // The largest file readFile loads unless told otherwise. The Library's files are Markdown pages and
  // their history, far smaller than this; a larger one is refused rather than held in memory.
  static constexpr std::size_t defaultMaxReadBytes = std::size_t{64} << 20;

  // The whole content of the regular file `name`; nothing when there is no such entry. Throws
  // unsafePath when it is a symbolic link, io(EISDIR or EINVAL) when it is a folder or other non-file
  // (a named pipe never blocks the call), io(EFBIG) when it holds more than `maxBytes` (refused from its
  // size before anything is allocated, and when a growing file passes the limit), io for a failed open
  // or read. With `attributes`, also gives the attributes of the very file that was read.
  std::optional<std::string> readFile(std::string_view name, struct stat* attributes = nullptr,
                                      std::size_t maxBytes = defaultMaxReadBytes) const;

  // The same read into `into`, replacing what it held and reusing its capacity (one buffer for many
  // reads); false, `into` unchanged, when there is no such entry. Throws as readFile, `into` then
  // holding anything.
  bool readFile(std::string_view name, std::string& into, struct stat* attributes = nullptr,
                std::size_t maxBytes = defaultMaxReadBytes) const;

  // The same read of the file `name` in the folder reached through `folders` below this one, as
  // child(...).readFile(name) reads it, but nothing also when a folder on the way is missing. Where the
  // system can, the kernel walks the folders in the one call that opens the file, not following links
  // either (Files::readFileBeneath): many pages read one after another then cost one open each. Throws
  // unsafePath for a bad or empty folder name and for a link or non-folder on the way; else as readFile.
  std::optional<std::string> readFileBelow(std::span<const std::string> folders, std::string_view name) const;

  // Replaces the file `name` as a whole with Files::replaceAtomicallyAt on this folder's descriptor: a
  // hidden ".orvik-tmp-<UUID>" file (mode less the umask) is written, flushed and renamed over `name` (a
  // link there is replaced, not followed), then the folder is flushed. On a failure before the rename the
  // temporary file is removed and `name` is untouched.
  // With FolderSync::deferred the folder is not flushed: see Files::replaceAtomicallyAt; call sync()
  // before relying on the new file.
  // Throws unsafePath for a bad or empty name, io otherwise (after the rename only for the folder flush).
  void replaceFile(std::string_view name, std::string_view data, mode_t mode = 0644,
                   Files::FolderSync sync = Files::FolderSync::immediate) const;

  // Flushes the folder's entries to disk (Files::syncFolder). Throws io.
  void sync() const;

  // Removes the entry `name` (a file, or a link itself, never what it points to; a folder is refused with
  // io(EISDIR)). The folder is not flushed. Returns false when there was no such entry. Throws unsafePath
  // for a bad or empty name, io otherwise.
  bool removeFile(std::string_view name) const;

  // The entries of the folder in the order the file system gives, without "." and "..". Throws io when
  // the folder cannot be listed.
  std::vector<Entry> entries() const;

  int descriptor() const noexcept { return fd_; }

  // False for a name that would leave the folder it is looked up in: ".", "..", or one holding "/" (or
  // NUL, which would cut it short). The empty name stays (and names no entry).
  static bool staysInFolder(std::string_view name) noexcept;

 private:
  explicit FolderHandle(int fd) noexcept : fd_(fd) {}
  int fd_;
};

}  // namespace sundrelane
