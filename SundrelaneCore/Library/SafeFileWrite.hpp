#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

// Why a contained file operation (SafeFileWrite, FolderHandle) failed. Data only: the section store
// turns `unsafePath` into KBError(invalidPageID) with the page's location, and `io` reaches callers with
// the system's description of its error number.
class SafeFileWriteError : public std::exception {
 public:
  enum class Case {
    io,          // a system call failed with `errorNumber()`
    unsafePath,  // a name is not acceptable, or a folder on the way is a symbolic link or no folder
  };

  static SafeFileWriteError io(int errorNumber) { return SafeFileWriteError(Case::io, errorNumber); }
  static SafeFileWriteError unsafePath() { return SafeFileWriteError(Case::unsafePath, 0); }

  Case kind() const noexcept { return kind_; }
  int errorNumber() const noexcept { return errorNumber_; }  // 0 for unsafePath
  // A short technical text; for `io` it ends with the system's description of the error number.
  const char* what() const noexcept override { return message_.c_str(); }

  bool operator==(const SafeFileWriteError& other) const noexcept {
    return kind_ == other.kind_ && errorNumber_ == other.errorNumber_;
  }

 private:
  SafeFileWriteError(Case kind, int errorNumber);
  Case kind_;
  int errorNumber_;
  std::string message_;
};

// Writes one file below a trusted root folder so that the write cannot land outside it, even when
// symbolic links have been planted inside, and no reader ever sees half a file.
namespace SafeFileWrite {

// Writes `data` to the file below `root` named by `components`: all but the last are folder names
// (created with mode 0755 less the umask when missing), the last is the file name. The root's own path
// is trusted and may pass through links; below it every folder is opened without following links.
// The bytes go to a hidden ".orvik-tmp-<UUID>" file (0644 less the umask) in the target folder, are
// flushed, renamed over the final name in one step (a link there is replaced, never followed), and the
// folder is flushed so the finished write survives a power loss.
//
// Throws SafeFileWriteError:
// - unsafePath, touching nothing, when the list or its last name is empty or a name is "." or ".." or
//   holds "/" or NUL; unsafePath, keeping folders made so far, when a folder on the way is a link or no
//   folder;
// - io(errno) when a call fails (an empty folder name fails at folder creation). On any failure the final
//   name keeps its old content and no temporary file remains. Only a failed flush of the folder comes
//   after the rename: then the new content is in place but may not survive a crash.
// Keeps no state; any thread. Two writes to one name at once leave one of the two contents, never a mix.
void write(std::string_view data, const std::filesystem::path& root, const std::vector<std::string>& components);

}  // namespace SafeFileWrite
}  // namespace sundrelane
