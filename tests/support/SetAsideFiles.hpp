#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace orvik::test {

// The files of `folder` that a store moved aside as unreadable ("<name>.unreadable-..."), sorted by path.
inline std::vector<std::filesystem::path> setAsideFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".unreadable-") != std::string::npos) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace orvik::test
