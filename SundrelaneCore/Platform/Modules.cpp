#include "Platform/Modules.hpp"

#include <algorithm>
#include <string>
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
  // A folder not named in full would be taken from the current folder: no library is found then.
  if (!folder.is_absolute()) return {};
  const std::filesystem::path libraries = isWithin(folder, built.lexically_normal())
                                              ? std::filesystem::path(ORVIK_MODULES_BUILT_IN)
                                              : folder / ORVIK_MODULES_FROM_PROGRAM;
  return (libraries / fileName).lexically_normal();
}

std::filesystem::path programFolder() {
  std::error_code error;
  // Read, not resolved: once the program's file is replaced (an upgrade while it runs) the link names it with
  // a " (deleted)" suffix, and its folder is still where the libraries are.
  std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return {};
  constexpr std::string_view deleted = " (deleted)";
  if (program.ends_with(deleted)) program.resize(program.size() - deleted.size());
  const std::filesystem::path path(program);
  return path.is_absolute() ? path.parent_path() : std::filesystem::path();
}

}  // namespace sundrelane::Modules
