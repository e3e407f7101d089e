/*
 * Each factory fills only the field its case uses and leaves the other at 0 or empty, so equality
 * comes down to the kind and that one value.
 */
#include "Notes/NoteError.hpp"

#include <utility>

namespace sundrelane {

NoteError::NoteError(Case kind, std::int64_t version, std::string fileName)
    : kind_(kind), version_(version), fileName_(std::move(fileName)) {}

NoteError NoteError::newerFormat(std::int64_t version) { return NoteError(Case::newerFormat, version, {}); }

NoteError NoteError::fileNotLoaded(std::string fileName) {
  return NoteError(Case::fileNotLoaded, 0, std::move(fileName));
}

NoteError NoteError::fileChangedOnDisk(std::string fileName) {
  return NoteError(Case::fileChangedOnDisk, 0, std::move(fileName));
}

// Returns string literals, so nothing is allocated and the pointer outlives the error; the file
// name and version must be read through their accessors.
const char* NoteError::what() const noexcept {
  switch (kind_) {
    case Case::newerFormat:
      return "the notes file was written by a newer version";
    case Case::fileNotLoaded:
      return "A file of that name is already in the folder and Orvik never read it, so it was left as it is.";
    case Case::fileChangedOnDisk:
      return "The file was changed by another app since Orvik read it, so it was left as it is.";
  }
  return "";
}

}  // namespace sundrelane
