#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sundrelane {

// The rules behind the notes settings. Pure functions, any thread; never throw but std::bad_alloc.
namespace NotesSettings {

// The notes folder as the pane names it: the folder's own name, never its path (the whole path for the
// root folder, which has no name), or "None chosen" without one.
std::string folderName(const std::optional<std::filesystem::path>& folder);

// The folder button: "Change…" once a folder is chosen, "Choose…" before.
std::string_view folderButton(bool chosen) noexcept;

}  // namespace NotesSettings

}  // namespace sundrelane
