#include "Platform/Files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>  // renameat2 and RENAME_NOREPLACE
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "Platform/Uuid.hpp"

namespace sundrelane {
namespace {

namespace fs = std::filesystem;

const char* stepText(FileWriteError::Case step) {
  using Case = FileWriteError::Case;
  switch (step) {
    case Case::invalidPath:
      return "checking the file name";
    case Case::openFolder:
      return "opening the folder";
    case Case::createTemporary:
      return "creating the temporary file";
    case Case::write:
      return "writing the temporary file";
    case Case::sync:
      return "flushing the temporary file";
    case Case::close:
      return "closing the temporary file";
    case Case::rename:
      return "renaming the temporary file";
    case Case::syncFolder:
      return "flushing the folder";
    case Case::setAside:
      return "moving the file aside";
    case Case::makeFolder:
      return "making the folder";
    case Case::noHomeFolder:
      return "finding the home folder";
    case Case::trash:
      return "moving the item to the trash";
  }
  return "changing the file";
}

const char* stepText(FileReadError::Case step) {
  using Case = FileReadError::Case;
  switch (step) {
    case Case::open:
      return "opening the file";
    case Case::notAFile:
      return "checking the file";
    case Case::read:
      return "reading the file";
  }
  return "reading the file";
}

// Owns one file descriptor and closes it at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    close();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }

  int get() const noexcept { return fd_; }
  int release() noexcept { return std::exchange(fd_, -1); }

  // Closes now; gives close's error number, or 0 when it succeeded or there was nothing to close.
  int close() noexcept {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The name a whole-file operation works on inside its folder; empty when the path names no file.
fs::path entryName(const fs::path& path) {
  fs::path name = path.filename();
  if (name == "." || name == "..") return {};
  return name;
}

int openFolder(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Gives 0 or the error number of the first failing write; EINTR is retried.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Flushes a folder's entries to disk. File systems that cannot flush a folder answer EINVAL; for them a
// flush is not possible and not an error.
int flushFolder(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL) return 0;
  return errno;
}

// Renames `from` to `to` inside one folder unless `to` exists; gives 0 or the error number (EEXIST when
// the name is taken). File systems without RENAME_NOREPLACE (NFS among them) get the same guarantee from
// link, which never replaces, followed by unlink.
int renameWithoutReplacing(int folder, const char* from, const char* to) {
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::linkat(folder, from, folder, to, 0) != 0) return errno;
  if (::unlinkat(folder, from, 0) != 0) {
    const int error = errno;
    ::unlinkat(folder, to, 0);
    return error;
  }
  return 0;
}

// A new temporary file in the open folder `folder`, for a replacement: its descriptor (write only, locked)
// and its name. `reported` is the path that errors carry.
std::pair<Descriptor, std::string> openTemporary(int folder, mode_t mode, const fs::path& reported) {
  using Case = FileWriteError::Case;
  // Hidden, so folder listings of the stores skip it; random, so concurrent writers never share one.
  // The writer holds an exclusive lock on it until the rename, which tells it from the leftover of a
  // writer that died (see removeStaleTemporariesAt). A cleaner that took the lock first has unlinked the
  // file before letting go of it, so a file found unlinked once locked is given up for another; a cleaner
  // running without pause can win that race a few times in a row, so it is tried a good many times before
  // the write fails.
  constexpr int kAttempts = 32;
  std::string temporary;
  Descriptor file(-1);
  for (int attempt = 0; file.get() < 0; ++attempt) {
    try {
      temporary = std::string(Files::temporaryPrefix) + Uuid::random().string();
    } catch (const std::exception&) {
      throw FileWriteError(Case::createTemporary, EIO, reported);
    }
    const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      const int error = errno;
      throw FileWriteError(Case::createTemporary, error, reported);
    }
    struct stat info {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink == 0) {
      ::close(fd);
      // An unlinked file could never be renamed into place.
      if (attempt + 1 >= kAttempts) throw FileWriteError(Case::createTemporary, EAGAIN, reported);
      continue;
    }
    file = Descriptor(fd);
  }
  return {std::move(file), std::move(temporary)};
}

// The one atomic replacement behind replaceAtomically and replaceAtomicallyAt: `name` is a plain entry of
// the open folder `folder`; `reported` is the path that errors carry.
void replaceInFolder(int folder, const char* name, std::string_view bytes, mode_t mode, const fs::path& reported,
                     Files::FolderSync sync) {
  using Case = FileWriteError::Case;
  auto [file, temporary] = openTemporary(folder, mode, reported);
  // Keeps the lock while `file` is closed before the rename; the lock goes with the last descriptor.
  Descriptor lockHolder(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));

  const auto fail = [&](Case step, int errorNumber) {
    file.close();
    ::unlinkat(folder, temporary.c_str(), 0);
    throw FileWriteError(step, errorNumber, reported);
  };
  if (const int error = writeAll(file.get(), bytes)) fail(Case::write, error);
  if (sync != Files::FolderSync::never && ::fsync(file.get()) != 0) fail(Case::sync, errno);
  if (const int error = file.close()) fail(Case::close, error);
  if (::renameat(folder, temporary.c_str(), folder, name) != 0) fail(Case::rename, errno);
  lockHolder.close();
  if (sync != Files::FolderSync::immediate) return;
  if (const int error = flushFolder(folder)) throw FileWriteError(Case::syncFolder, error, reported);
}

// False for a name that would leave the folder it is looked up in. Names reach the system as C strings,
// so one holding a NUL would name a shorter entry.
bool staysInFolder(std::string_view name) {
  return name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The whole content of the file just opened as `fd`, closed before returning; nothing when the open
// failed with `openError` ENOENT. The size is checked before anything is allocated, and the buffer never
// grows past one byte over `maxBytes`, which is room enough to see a file that grew meanwhile.
// Reads the opened file `fd` whole into `content`, replacing what it held (its capacity is reused);
// false when the open found no entry. Closes `fd`.
bool readOpenedInto(int fd, int openError, const fs::path& reported, std::size_t maxBytes, struct stat* attributes,
                    std::string& content) {
  using Case = FileReadError::Case;
  if (fd < 0) {
    if (openError == ENOENT) return false;
    throw FileReadError(Case::open, openError, reported);
  }
  Descriptor file(fd);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    const int error = errno;
    throw FileReadError(Case::open, error, reported);
  }
  if (!S_ISREG(info.st_mode)) throw FileReadError(Case::notAFile, S_ISDIR(info.st_mode) ? EISDIR : EINVAL, reported);
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) throw FileReadError(Case::read, EFBIG, reported);
  if (attributes != nullptr) *attributes = info;

  // Files that report no size (those of /proc) start from a reasonable buffer instead of one byte.
  constexpr std::size_t minimumGrowth = 64 * 1024;
  const std::size_t ceiling = maxBytes < std::numeric_limits<std::size_t>::max() ? maxBytes + 1 : maxBytes;
  content.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      if (filled >= ceiling) throw FileReadError(Case::read, EFBIG, reported);
      content.resize(filled + std::min(std::max(filled, minimumGrowth), ceiling - filled));
    }
    const ssize_t count = ::read(file.get(), content.data() + filled, content.size() - filled);
    if (count == 0) break;
    if (count < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      throw FileReadError(Case::read, error, reported);
    }
    filled += static_cast<std::size_t>(count);
    // A first read that stops at the size the attributes gave, with room for a byte more, met the end:
    // no second read to confirm it. A file that grew since fills the room and is read on.
    if (filled == static_cast<std::size_t>(info.st_size) && filled == static_cast<std::size_t>(count) &&
        filled < content.size())
      break;
  }
  content.resize(filled);
  return true;
}

std::optional<std::string> readOpened(int fd, int openError, const fs::path& reported, std::size_t maxBytes,
                                      struct stat* attributes) {
  std::string content;
  if (!readOpenedInto(fd, openError, reported, maxBytes, attributes, content)) return std::nullopt;
  return content;
}

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16 * 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < 1024 * 1024) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error == 0 && found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') return found->pw_dir;
    throw FileWriteError(FileWriteError::Case::noHomeFolder, error != 0 ? error : ENOENT, {});
  }
}

// $variable when it holds an absolute path (the base-directory rules ignore anything else), otherwise
// the home folder with `fallback` below it.
fs::path baseFolder(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  return homeFolder() / fallback;
}

// "Sundrelane" inside the base folder, made when missing.
fs::path applicationFolder(const char* variable, const char* fallback) {
  fs::path folder = baseFolder(variable, fallback) / "Sundrelane";
  Files::makeFolders(folder);
  return folder;
}

// A path as the trash's info files write it: every byte outside the unreserved set and "/" as %XX.
std::string escapedPath(const std::string& path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : path) {
    if (std::isalnum(c) != 0 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0xF];
    }
  }
  return out;
}

std::string describe(std::string_view step, int errorNumber) {
  std::string text(step);
  if (errorNumber != 0) text += ": " + std::generic_category().message(errorNumber);
  return text;
}

}  // namespace

FileError::FileError(std::string_view step, int errorNumber, std::filesystem::path path)
    : errorNumber_(errorNumber), path_(std::move(path)), message_(describe(step, errorNumber)) {}

FileWriteError::FileWriteError(Case step, int errorNumber, std::filesystem::path path)
    : FileError(stepText(step), errorNumber, std::move(path)), case_(step) {}

FileReadError::FileReadError(Case step, int errorNumber, std::filesystem::path path)
    : FileError(stepText(step), errorNumber, std::move(path)), case_(step) {}

namespace Files {

void replaceAtomically(const fs::path& target, std::string_view bytes, mode_t mode) {
  using Case = FileWriteError::Case;
  const fs::path name = entryName(target);
  if (name.empty()) throw FileWriteError(Case::invalidPath, EINVAL, target);

  Descriptor folder(openFolder(target));
  if (folder.get() < 0) {
    const int error = errno;
    throw FileWriteError(Case::openFolder, error, target);
  }
  replaceInFolder(folder.get(), name.c_str(), bytes, mode, target, FolderSync::immediate);
}

void replaceAtomicallyAt(int folderFd, const std::string& name, std::string_view bytes, mode_t mode,
                         FolderSync sync) {
  if (name.empty() || !staysInFolder(name)) throw FileWriteError(FileWriteError::Case::invalidPath, EINVAL, name);
  replaceInFolder(folderFd, name.c_str(), bytes, mode, name, sync);
}

std::size_t removeStaleTemporariesAt(int folderFd) noexcept {
  const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return 0;
  DIR* stream = ::fdopendir(listed);
  if (stream == nullptr) {
    ::close(listed);
    return 0;
  }
  std::vector<std::string> names;
  try {
    while (const dirent* item = ::readdir(stream))
      if (std::string_view(item->d_name).starts_with(temporaryPrefix)) names.emplace_back(item->d_name);
  } catch (const std::bad_alloc&) {
  }
  ::closedir(stream);

  std::size_t removed = 0;
  for (const std::string& name : names) {
    // Opening for reading never blocks on a named pipe and never follows a link.
    Descriptor file(::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a writer holds it
    // Removed while locked, so that a writer that locks it next sees it gone. The name must still be
    // the file that was locked.
    struct stat now {};
    if (::fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == info.st_ino &&
        now.st_dev == info.st_dev && ::unlinkat(folderFd, name.c_str(), 0) == 0)
      ++removed;
  }
  return removed;
}

std::size_t removeStaleTemporaries(const fs::path& folder) noexcept {
  const Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return opened.get() < 0 ? 0 : removeStaleTemporariesAt(opened.get());
}

ReplacementBatch::~ReplacementBatch() { discard(); }

void ReplacementBatch::discard() noexcept {
  for (const Pending& pending : pending_) {
    ::close(pending.file);
    ::unlinkat(pending.folder, pending.temporary.c_str(), 0);
  }
  pending_.clear();
}

void ReplacementBatch::add(int folderFd, const std::string& name, std::string_view bytes, mode_t mode) {
  using Case = FileWriteError::Case;
  if (name.empty() || !staysInFolder(name)) throw FileWriteError(Case::invalidPath, EINVAL, name);
  pending_.reserve(pending_.size() + 1);
  auto [file, temporary] = openTemporary(folderFd, mode, name);
  if (const int error = writeAll(file.get(), bytes)) {
    file.close();
    ::unlinkat(folderFd, temporary.c_str(), 0);
    throw FileWriteError(Case::write, error, name);
  }
  // Starts the write-back now, so that by the time `commit` flushes most of it is done.
  ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  pending_.push_back(Pending{folderFd, name, std::move(temporary), file.release()});
}

void ReplacementBatch::commit() {
  using Case = FileWriteError::Case;
  // Each file's write-back was started when it was added, so most flushes here find their data on the
  // way or written, and one journal commit covers many files. A flush of the whole file system would be
  // fewer calls, but it also waits for every other program's unwritten data.
  for (const Pending& pending : pending_) {
    if (::fsync(pending.file) != 0) {
      const int error = errno;
      const std::string name = pending.name;
      discard();
      throw FileWriteError(Case::sync, error, name);
    }
  }
  std::vector<int> folders;
  const auto flushFolders = [&] {
    int first = 0;
    for (const int folder : folders)
      if (const int error = flushFolder(folder); error != 0 && first == 0) first = error;
    return first;
  };
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Pending& pending = pending_[i];
    if (::renameat(pending.folder, pending.temporary.c_str(), pending.folder, pending.name.c_str()) != 0) {
      const int error = errno;
      const std::string name = pending.name;
      for (std::size_t j = i; j < pending_.size(); ++j) {
        ::close(pending_[j].file);
        ::unlinkat(pending_[j].folder, pending_[j].temporary.c_str(), 0);
      }
      pending_.clear();
      flushFolders();  // the ones renamed stay in place, flushed
      throw FileWriteError(Case::rename, error, name);
    }
    // Renamed: the lock goes with the descriptor, and the temporary name with the rename.
    ::close(std::exchange(pending.file, -1));
    if (std::find(folders.begin(), folders.end(), pending.folder) == folders.end()) folders.push_back(pending.folder);
  }
  pending_.clear();
  if (const int error = flushFolders()) throw FileWriteError(Case::syncFolder, error, {});
}

void syncFolder(int folderFd) {
  if (const int error = flushFolder(folderFd)) throw FileWriteError(FileWriteError::Case::syncFolder, error, {});
}

std::optional<std::string> readFile(const fs::path& path, std::size_t maxBytes) {
  // O_NONBLOCK keeps a named pipe planted at the path from blocking the open; it is refused later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  return readOpened(fd, fd < 0 ? errno : 0, path, maxBytes, nullptr);
}

std::optional<std::string> readFileAt(int folderFd, const std::string& name, std::size_t maxBytes,
                                      struct stat* attributes) {
  std::string content;
  if (!readFileAt(folderFd, name, content, maxBytes, attributes)) return std::nullopt;
  return content;
}

bool readFileAt(int folderFd, const std::string& name, std::string& into, std::size_t maxBytes,
                struct stat* attributes) {
  const fs::path reported = name;  // made before the open, so nothing can fail while the descriptor has no owner
  if (!staysInFolder(name)) throw FileReadError(FileReadError::Case::open, EINVAL, reported);
  const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  return readOpenedInto(fd, fd < 0 ? errno : 0, reported, maxBytes, attributes, into);
}

bool readFileBeneath(int folderFd, const std::string& relative, std::string& into, std::size_t maxBytes,
                     struct stat* attributes) {
  const fs::path reported = relative;
  // A NUL would cut the name short.
  if (relative.find('\0') != std::string::npos) throw FileReadError(FileReadError::Case::open, EINVAL, reported);
  open_how how{};
  how.flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const int fd = static_cast<int>(::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how));
  return readOpenedInto(fd, fd < 0 ? errno : 0, reported, maxBytes, attributes, into);
}

fs::path setAside(const fs::path& file, Date now) {
  using Case = FileWriteError::Case;
  const fs::path name = entryName(file);
  if (name.empty()) throw FileWriteError(Case::setAside, EINVAL, file);

  std::string stamp = formatISO8601(now);
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  const std::string base = name.string() + ".unreadable-" + stamp;

  Descriptor folder(openFolder(file));
  if (folder.get() < 0) {
    const int error = errno;
    throw FileWriteError(Case::setAside, error, file);
  }
  // The folder is not flushed here: the store's next write, which follows at once, flushes it.
  for (int counter = 1; counter <= 1000; ++counter) {
    const std::string candidate = counter == 1 ? base : base + "-" + std::to_string(counter);
    const int error = renameWithoutReplacing(folder.get(), name.c_str(), candidate.c_str());
    if (error == 0) return file.parent_path() / candidate;
    if (error != EEXIST) throw FileWriteError(Case::setAside, error, file);
  }
  throw FileWriteError(Case::setAside, EEXIST, file);
}

void makeFolders(const fs::path& folder) {
  using Case = FileWriteError::Case;
  if (folder.empty()) throw FileWriteError(Case::makeFolder, ENOENT, folder);
  fs::path current;
  for (const fs::path& part : folder) {
    current /= part;
    if (part.empty()) continue;  // the element a trailing "/" leaves
    int error = ::mkdir(current.c_str(), 0700) == 0 ? 0 : errno;
    struct stat info {};
    if (error == EEXIST) error = ::stat(current.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (error != 0) throw FileWriteError(Case::makeFolder, error, current);
  }
}

void moveToTrash(const fs::path& item, Date now) {
  using Case = FileWriteError::Case;
  const fs::path name = entryName(item);
  if (name.empty() || item.is_relative()) throw FileWriteError(Case::trash, EINVAL, item);
  const fs::path trash = baseFolder("XDG_DATA_HOME", ".local/share") / "Trash";
  try {
    makeFolders(trash / "files");
    makeFolders(trash / "info");
  } catch (const FileWriteError& error) {
    throw FileWriteError(Case::trash, error.errorNumber(), item);
  }

  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char deleted[32];
  std::strftime(deleted, sizeof deleted, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string info = "[Trash Info]\nPath=" + escapedPath(item.lexically_normal().string()) +
                           "\nDeletionDate=" + deleted + "\n";

  // The info file, made exclusively, reserves the name in the trash; the item follows under that name.
  for (int counter = 1; counter <= 1000; ++counter) {
    const std::string candidate = counter == 1 ? name.string() : name.string() + "." + std::to_string(counter);
    const fs::path infoPath = trash / "info" / (candidate + ".trashinfo");
    Descriptor infoFile(::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (infoFile.get() < 0) {
      if (errno == EEXIST) continue;
      throw FileWriteError(Case::trash, errno, item);
    }
    int error = writeAll(infoFile.get(), info);
    if (error == 0 && ::rename(item.c_str(), (trash / "files" / candidate).c_str()) != 0) error = errno;
    if (error != 0) {
      ::unlink(infoPath.c_str());
      throw FileWriteError(Case::trash, error, item);
    }
    return;
  }
  throw FileWriteError(Case::trash, EEXIST, item);
}

fs::path dataFolder() { return applicationFolder("XDG_DATA_HOME", ".local/share"); }

fs::path configFolder() { return applicationFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace Files
}  // namespace sundrelane
