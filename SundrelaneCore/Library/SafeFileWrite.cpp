/*
 * Writes a file below a root folder by checking the names, then leaving the folder walk and the
 * replacement to FolderHandle.
 */
#include "Library/SafeFileWrite.hpp"

#include <system_error>

#include "Library/FolderHandle.hpp"

namespace sundrelane {

SafeFileWriteError::SafeFileWriteError(Case kind, int errorNumber)
    : kind_(kind),
      errorNumber_(errorNumber),
      message_(kind == Case::unsafePath ? "a name on the way is not safe to use"
                                        : "file operation failed: " + std::generic_category().message(errorNumber)) {}

namespace SafeFileWrite {

void write(std::string_view data, const std::filesystem::path& root, const std::vector<std::string>& components) {
  if (components.empty() || components.back().empty()) throw SafeFileWriteError::unsafePath();
  // All names are checked before open, which creates missing folders; a bad name found later would
  // leave new folders behind.
  for (const std::string& name : components)
    if (!FolderHandle::staysInFolder(name)) throw SafeFileWriteError::unsafePath();

  // The end() - 1 relies on the check above that the list isn't empty.
  const std::vector<std::string> folders(components.begin(), components.end() - 1);
  FolderHandle::open(root, folders, /*create=*/true).replaceFile(components.back(), data);
}

}  // namespace SafeFileWrite
}  // namespace sundrelane
