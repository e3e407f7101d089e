#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Rules/RuleMatcher.hpp"

namespace sundrelane::web {

// Compiled rule lists on disk, one file per list in one folder, each under its identifier. An identifier
// is any text (it may hold outside words, such as a filter list's version); it never becomes a file name
// itself: the file is named by its hash and holds the identifier, so no identifier can reach outside the
// folder. Files are written with the safe write, so a reader sees the old list or the new one. Blocking
// file work: call off the GUI thread. Any thread; calls on one folder may overlap.
class RuleListStore {
 public:
  explicit RuleListStore(std::filesystem::path folder);

  // Compiles the JSON rule list and stores it under `identifier`, replacing a list of that identifier.
  // Throws std::invalid_argument when the text is not a rule list or a filter is not a regular
  // expression (nothing is stored then), SafeFileWriteError when the file cannot be written.
  std::shared_ptr<const RuleMatcher> compile(std::string_view identifier, std::string_view json) const;

  // The stored list of that identifier, or null when there is none or its file is damaged.
  std::shared_ptr<const RuleMatcher> lookUp(std::string_view identifier) const;

  // The identifiers of the stored lists, sorted.
  std::vector<std::string> identifiers() const;

  // Removes the list of that identifier; false when there was none.
  bool remove(std::string_view identifier) const;

 private:
  std::string fileName(std::string_view identifier) const;
  std::filesystem::path folder_;
};

}  // namespace sundrelane::web
