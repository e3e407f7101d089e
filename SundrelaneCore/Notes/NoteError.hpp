#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace sundrelane {

// Why the notes file or a plain note file was left alone. `newerFormat` is data only (the app model shows
// its own sentence); the two plain-file cases are read after "Couldn’t write “<title>” to the notes
// folder: ", so their `what()` is the reason as a sentence.
class NoteError : public std::exception {
 public:
  enum class Case {
    newerFormat,           // the notes file holds a newer version; `version()` tells which
    fileNotLoaded,         // a file of that name is in the folder, but its text was never read
    fileChangedOnDisk,     // the file was changed by something else since it was read or written
  };

  static NoteError newerFormat(std::int64_t version);
  static NoteError fileNotLoaded(std::string fileName);
  static NoteError fileChangedOnDisk(std::string fileName);

  Case kind() const noexcept { return kind_; }
  std::int64_t version() const noexcept { return version_; }          // newerFormat only; 0 otherwise
  const std::string& fileName() const noexcept { return fileName_; }  // the plain-file cases only
  const char* what() const noexcept override;

  bool operator==(const NoteError& other) const noexcept {
    return kind_ == other.kind_ && version_ == other.version_ && fileName_ == other.fileName_;
  }

 private:
  NoteError(Case kind, std::int64_t version, std::string fileName);

  Case kind_;
  std::int64_t version_;
  std::string fileName_;
};

}  // namespace sundrelane
