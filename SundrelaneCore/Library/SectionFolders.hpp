#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sundrelane::SectionFolders {

// How `chosen` stands to the folders in `open`: one of them, inside or around one of them, or apart. Both
// sides are compared after resolving symbolic links; a folder whose name merely begins with another's name
// is apart. Reads the file system (links only); never throws but std::bad_alloc.
enum class Overlap { none, same, nested };
Overlap overlap(const std::filesystem::path& chosen, const std::vector<std::filesystem::path>& open);

// Whether `chosen` may become a new section beside the sections in `open`: nothing when it may, else the
// sentence that refuses it ("already one of your sections", or inside or containing another section).
// Both sides are compared after resolving symbolic links, so a link to a section folder, or a folder
// reached through one, is seen for what it is; a folder whose name merely begins with a section folder's
// name is separate. Reads the file system (links only); never throws but std::bad_alloc.
std::optional<std::string> addRefusal(const std::filesystem::path& chosen,
                                      const std::vector<std::filesystem::path>& open);

// The folders no section deletion may take to the Trash: `home` and the user folders of the desktop
// (Desktop, Documents, Downloads, Music, Pictures, Public, Templates, Videos), each as named by
// `userDirs`, the text of the "user-dirs.dirs" file (lines XDG_<NAME>_DIR="$HOME/..." or an absolute path),
// else by its English default under `home`. Pure.
std::vector<std::filesystem::path> broadFolders(const std::filesystem::path& home, const std::string& userDirs);

// What a deletion check found in a section folder that may go to the Trash.
struct Deletable {
  std::int64_t pageCount = 0;   // Markdown files (extension "md" in any case)
  bool holdsObsidian = false;   // the folder holds Obsidian's ".obsidian" settings folder at its top

  bool operator==(const Deletable&) const = default;
};

// The most files a deletion check looks at; a folder holding more is refused.
inline constexpr std::int64_t maxCheckedFiles = 5000;

// Checks that the folder of section `name` may be moved to the Trash: it is no broad folder (equal to one
// of `broad` after resolving links, or fewer than four path components counting the root) and it holds
// nothing but pages: every other file, every hidden entry but the section's own ".sundrelane" and
// ".obsidian" at its top, and every link counts as a foreign file; a folder holding more than
// maxCheckedFiles files is refused as too many to check. Gives the refusal's sentence or what was found.
// Walks the folder (without following links); never throws but std::bad_alloc.
std::variant<std::string, Deletable> checkDeletion(const std::string& name, const std::filesystem::path& folder,
                                                   const std::vector<std::filesystem::path>& broad);

}  // namespace sundrelane::SectionFolders
