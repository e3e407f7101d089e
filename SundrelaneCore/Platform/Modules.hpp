#pragma once

#include <filesystem>
#include <string_view>

// Where the libraries the programs load on first use are found (the documents library, the app's voice and
// web engine libraries): beside the build tree's programs while they run from it, else where they are
// installed. Each is opened by its full path, so that no folder the environment or the current folder names is
// ever searched.
namespace sundrelane::Modules {

// The full path of the library `fileName` for a program in `programFolder`: the build tree's library folder
// for a program built there, else the installed library folder beside the program's own folder. Empty when
// `programFolder` is not a full path.
std::filesystem::path libraryPath(const std::filesystem::path& programFolder, std::string_view fileName);

// The folder of the running program (empty when the system does not say).
std::filesystem::path programFolder();

}  // namespace sundrelane::Modules
