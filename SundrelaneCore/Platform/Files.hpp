#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Dates.hpp"

namespace sundrelane {

// A file operation that failed. Data only: the system's error number and the path it concerned;
// `what()` names the failed step and gives the system's description of the error number, never the path.
class FileError : public std::exception {
 public:
  int errorNumber() const noexcept { return errorNumber_; }
  const std::filesystem::path& path() const noexcept { return path_; }
  const char* what() const noexcept override { return message_.c_str(); }

 protected:
  FileError(std::string_view step, int errorNumber, std::filesystem::path path);

 private:
  int errorNumber_;
  std::filesystem::path path_;
  std::string message_;
};

// A change on disk that did not happen.
class FileWriteError : public FileError {
 public:
  enum class Case {
    invalidPath,      // the target has no file name (empty, ".", "..", or ends in "/")
    openFolder,       // the containing folder cannot be opened
    createTemporary,  // the temporary file cannot be made
    write,            // writing the bytes failed
    sync,             // flushing the file to disk failed
    close,            // closing the file reported an error
    rename,           // the temporary file cannot replace the target
    syncFolder,       // flushing the folder failed: the new content is in place but may not survive a crash
    setAside,         // the file cannot be moved aside
    makeFolder,       // a folder cannot be made, or the path is taken by something that is no folder
    noHomeFolder,     // neither $HOME nor the user database gives an absolute home folder
    trash,            // the item cannot be moved to the trash
  };

  FileWriteError(Case step, int errorNumber, std::filesystem::path path);
  Case kind() const noexcept { return case_; }

 private:
  Case case_;
};

// A file that exists but cannot be read.
class FileReadError : public FileError {
 public:
  enum class Case {
    open,      // the file cannot be opened (no permission, a path component that is no folder, ...)
    notAFile,  // the path names a folder, a device or some other thing that is no regular file
    read,      // reading failed part-way, or the file holds more than the caller's limit (EFBIG)
  };

  FileReadError(Case step, int errorNumber, std::filesystem::path path);
  Case kind() const noexcept { return case_; }

 private:
  Case case_;
};

// Whole-file reads and writes for the stores. Each call opens and closes its own descriptors and keeps no
// state, so any thread may call it; callers that write one file from several threads order the writes
// themselves.
namespace Files {

// Replaces `target` as a whole: the bytes go to a new hidden file beside it (created exclusively with
// `mode`, less the process's umask), which is flushed, renamed over `target` in one step, and the folder
// is flushed too, so a finished write survives a power loss. A reader sees the old file or the new one,
// never a mixture; the target is never truncated in place. The folder must exist.
// Throws FileWriteError. On every failure before the rename the temporary file is removed and `target`
// is untouched; only `syncFolder` comes after the rename.
void replaceAtomically(const std::filesystem::path& target, std::string_view bytes, mode_t mode = 0600);

// When a replacement flushes its folder: at once (the default), or later by the caller with syncFolder,
// so that many files written into one folder share one flush. `never` flushes neither the file nor its
// folder, for a file that only saves work and is checked whenever it is read: after a crash its name may
// hold the old file, the new one or an empty or partly written one, never a mixture of the two.
enum class FolderSync { immediate, deferred, never };

// The same replacement of the entry `name` inside the open folder `folderFd`, named relative to the
// descriptor, so the write lands in the very folder the caller holds, wherever it has moved and whatever
// now stands at its old path; no /proc is needed. The temporary file is never a followed link; a link
// named `name` is replaced, not followed. The descriptor stays open and the caller's.
// With FolderSync::deferred the file is flushed but its folder is not: the new content is in place, yet
// may be lost by a crash until the caller's syncFolder(folderFd) returns, so nothing may rely on it
// (remove what it replaces, say it is saved) before then.
// Throws FileWriteError carrying `name` as its path: invalidPath for an empty name, ".", "..", or one
// holding "/" or NUL; the other cases as replaceAtomically.
void replaceAtomicallyAt(int folderFd, const std::string& name, std::string_view bytes, mode_t mode = 0600,
                         FolderSync sync = FolderSync::immediate);

// Many replacements made durable together, for work that writes many files at once: `add` writes each
// file's bytes to its temporary file at once (its write-back started, not yet in place), and `commit`
// flushes them all, renames each over its name, then flushes each folder once. A crash at any moment
// leaves every name with its old file or its new one whole, as single replacements do; the flushes,
// made together, then share the file system's journal commits instead of paying one each.
// Each added replacement holds a descriptor until `commit`: callers commit every few hundred files.
// The folder descriptors must stay open until `commit` returns. Not copyable; one thread at a time.
class ReplacementBatch {
 public:
  ReplacementBatch() = default;
  ReplacementBatch(const ReplacementBatch&) = delete;
  ReplacementBatch& operator=(const ReplacementBatch&) = delete;
  // Removes the temporary files of replacements not committed; their names keep their old files.
  ~ReplacementBatch();

  // Writes the temporary file of a replacement of the entry `name` inside the open folder `folderFd`.
  // Throws FileWriteError carrying `name`: invalidPath (as replaceAtomicallyAt), createTemporary, write;
  // nothing of this replacement is then left.
  void add(int folderFd, const std::string& name, std::string_view bytes, mode_t mode = 0600);

  // How many replacements wait for `commit`.
  std::size_t size() const noexcept { return pending_.size(); }

  // Puts every added file in place durably; the batch is empty afterwards. Throws FileWriteError: sync
  // (nothing has been renamed; every temporary file is removed), rename (the ones before it are in place
  // and their folders flushed, the rest removed), syncFolder (all are in place, but may not survive a
  // crash).
  void commit();

 private:
  struct Pending {
    int folder;
    std::string name;
    std::string temporary;
    int file;  // open and locked until renamed
  };
  void discard() noexcept;
  std::vector<Pending> pending_;
};

// The name of every temporary file a replacement makes begins with this, followed by a random UUID.
inline constexpr std::string_view temporaryPrefix = ".orvik-tmp-";

// Removes from the open folder `folderFd` the temporary files that replacements left behind when they
// ended without their rename (the program was killed or crashed): the regular files whose names begin
// with temporaryPrefix and that no writer holds (a replacement keeps its temporary file locked until
// the rename, in this process or another). Nothing else is touched: no other name, no link, no folder.
// Returns how many were removed. Best effort: a folder that cannot be listed removes nothing; never
// throws. Stores call it on the folders they open, so their leftovers do not pile up.
std::size_t removeStaleTemporariesAt(int folderFd) noexcept;

// The same for the folder at `folder` (links in its path followed); 0 when it cannot be opened.
std::size_t removeStaleTemporaries(const std::filesystem::path& folder) noexcept;

// Flushes the entries of the open folder `folderFd` (new, renamed and removed names) to disk. File
// systems that cannot flush a folder count as flushed. Throws FileWriteError(syncFolder) with an empty
// path.
void syncFolder(int folderFd);

// The largest file readFile loads unless told otherwise. A whole-file read holds the file in memory, and
// no file the program keeps comes near this size; a larger one is refused, not loaded.
inline constexpr std::size_t defaultMaxReadBytes = std::size_t{1} << 30;

// The whole content of a regular file (following symbolic links), or nothing when there is no file at
// `path` (the path or one of its folders does not exist). Throws FileReadError when something is there
// but cannot be read: a "no file yet" never hides a "cannot read". A file of more than `maxBytes` is
// FileReadError(read, EFBIG): refused from its size before anything is allocated, and again as soon as
// the read passes the limit, since a file may grow while it is read (and some report no size at all).
std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes = defaultMaxReadBytes);

// The same read of the entry `name` inside the open folder `folderFd`, named relative to the descriptor;
// a symbolic link named `name` is never followed but refused with FileReadError(open, ELOOP). A name
// that would leave the folder (".", "..", one holding "/" or NUL) is FileReadError(open, EINVAL); the
// empty name is no entry. With `attributes`, also gives the attributes of the very file that was read.
// The descriptor stays open and the caller's. Errors carry `name` as their path.
std::optional<std::string> readFileAt(int folderFd, const std::string& name, std::size_t maxBytes,
                                      struct stat* attributes = nullptr);

// The same read into `into`, replacing what it held and reusing its capacity, so that a caller reading
// many files keeps one buffer. Returns false, `into` unchanged, when there is no such entry; throws as
// above, `into` then holding anything.
bool readFileAt(int folderFd, const std::string& name, std::string& into, std::size_t maxBytes,
                struct stat* attributes = nullptr);

// The same read of the file at `relative` (folder names, then the file's, joined with "/") below the open
// folder `folderFd`, opened in one call that never leaves the folder and follows no symbolic link on the
// way nor at its end (Linux's openat2, RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS): for many files in deep
// folders, one open each instead of one per folder. A link on the way is FileReadError(open, ELOOP), a
// path that would leave the folder (EXDEV), a folder on the way that is no folder (ENOTDIR); a system
// without the call is FileReadError(open, ENOSYS) or (open, EPERM), and the caller opens folder by folder.
// A missing file or folder on the way is no entry.
bool readFileBeneath(int folderFd, const std::string& relative, std::string& into, std::size_t maxBytes,
                     struct stat* attributes = nullptr);

// Moves an unreadable `file` aside within its folder, to its own name followed by ".unreadable-" and
// `now` in the internet date-time form in UTC with every ":" replaced by "-"
// (‘send-ledger.sundrelane.unreadable-2026-03-01T09-30-00Z’). The move never replaces anything: when
// that name is taken, "-2", "-3", ... is added until a free one is found. Returns the new path.
// Throws FileWriteError(setAside) when the file cannot be moved (a missing file included).
std::filesystem::path setAside(const std::filesystem::path& file, Date now);

// Moves `item` (a file or folder, by absolute path) into the user's trash, $XDG_DATA_HOME/Trash or
// ~/.local/share/Trash, as the desktop's trash does: under its own name (".2", ".3", ... on a clash) in
// "files", with an info file in "info" that records its old place and `now` as the deletion time. The move
// is a rename, so an item on another file system than the trash stays where it is.
// Throws FileWriteError(trash), leaving the item in place, when it cannot be moved.
void moveToTrash(const std::filesystem::path& item, Date now);

// Makes `folder` and any missing folders above it with permissions 0700 (less the umask). Folders that
// already exist are left as they are, permissions included. Throws FileWriteError(makeFolder) when a
// folder cannot be made or a path on the way is taken by something that is no folder.
void makeFolders(const std::filesystem::path& folder);

// $XDG_DATA_HOME/Sundrelane, or ~/.local/share/Sundrelane when that variable is unset, empty or not an
// absolute path; made with makeFolders when missing. Throws FileWriteError (noHomeFolder, makeFolder).
// Reads the environment: do not call while another thread changes it.
std::filesystem::path dataFolder();

// $XDG_CONFIG_HOME/Sundrelane, or ~/.config/Sundrelane, by the same rules as dataFolder().
std::filesystem::path configFolder();

}  // namespace Files
}  // namespace sundrelane
