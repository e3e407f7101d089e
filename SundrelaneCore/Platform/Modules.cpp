#include "Platform/Modules.hpp"

#include <algorithm>
#include <system_error>

namespace sundrelane::Modules {

namespace {

// Whether `folder` is `root` or inside it, comparing whole names.
bool isWithin(const std::filesystem::path& folder, const std::filesystem::path& root) {
  auto [rootEnd, folderAt] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
  return rootEnd == root.end();
}

}  // namespace

std::filesystem::path libraryPath(const std::filesystem::path& programFolder, std::string_view fileName) {
  std::error_code error;
  std::filesystem::path built = std::filesystem::weakly_canonical(ORVIK_BUILD_FOLDER, error);
  if (error) built = std::filesystem::path(ORVIK_BUILD_FOLDER);
  const std::filesystem::path folder = programFolder.lexically_normal();
  const std::filesystem::path libraries = isWithin(folder, built.lexically_normal())
                                              ? std::filesystem::path(ORVIK_MODULES_BUILT_IN)
                                              : folder / ORVIK_MODULES_FROM_PROGRAM;
  return (libraries / fileName).lexically_normal();
}

std::filesystem::path programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace sundrelane::Modules
