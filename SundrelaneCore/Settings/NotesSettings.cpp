/*
 * Words the notes folder and its button for the settings pane.
 */
#include "Settings/NotesSettings.hpp"

namespace sundrelane::NotesSettings {

std::string folderName(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return "None chosen";
  std::filesystem::path normal = folder->lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();  // "/a/b/" names "b"
  // "/" has no filename part, so `filename()` would give an empty name; the root is shown whole
  // instead.
  if (normal == normal.root_path()) return normal.string();
  return normal.filename().string();
}

std::string_view folderButton(bool chosen) noexcept { return chosen ? "Change\u2026" : "Choose\u2026"; }

}  // namespace sundrelane::NotesSettings
