/*
 * Judges folders by path and by contents: whether one may be added as a section, and whether a
 * section's folder may go to the Trash. Paths are compared as strings, after resolvedFolder has
 * followed links and withTrailingSlash has given them one common ending. When adding, addRefusal
 * turns the relation found by overlap into a sentence. When deleting, checkDeletion takes the kind
 * of list broadFolders builds, refuses by location first, and only then walks the tree and counts.
 * Nothing is kept between calls, so an answer describes the disk only as it was read.
 */
#include "Library/SectionFolders.hpp"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

#include "Platform/Text.hpp"

namespace sundrelane::SectionFolders {

namespace fs = std::filesystem;

namespace {

// The folder as links lead to it, made absolute and without "." and ".."; the lexical form when it cannot
// be resolved (a missing part stays as written).
fs::path resolvedFolder(const fs::path& folder) {
  // The error_code overload reports a failure here instead of throwing filesystem_error, which
  // callers are promised not to see.
  std::error_code error;
  fs::path out = fs::weakly_canonical(folder, error);
  if (error) out = folder.lexically_normal();
  return out;
}

// The path with one "/" at its end, so that "/a/Work" is no prefix of "/a/Workshop".
std::string withTrailingSlash(const fs::path& folder) {
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  // The root is already its own trailing slash; adding another would give "//", which is a prefix
  // of no other path.
  if (text != "/") text += '/';
  return text;
}

std::string nameInQuotes(const std::string& text) { return "“" + text + "”"; }

// Begins with a comma because both refusals that follow from the folder's contents append it
// straight to their own clause.
std::string keepOutOfTrashTail() { return ", so I won’t move it to the Trash. Use Remove in Settings, then delete it yourself in the file manager."; }

}  // namespace

Overlap overlap(const fs::path& chosen, const std::vector<fs::path>& open) {
  const std::string p = withTrailingSlash(resolvedFolder(chosen));
  Overlap found = Overlap::none;
  for (const fs::path& section : open) {
    const std::string q = withTrailingSlash(resolvedFolder(section));
    if (p == q) return Overlap::same;
    // Nested is only remembered, because a later folder may still be the same one. With "/a" and
    // "/a/Work" open, choosing "/a/Work" first finds nested and then returns same.
    if (p.starts_with(q) || q.starts_with(p)) found = Overlap::nested;
  }
  return found;
}

std::optional<std::string> addRefusal(const fs::path& chosen, const std::vector<fs::path>& open) {
  switch (overlap(chosen, open)) {
    case Overlap::same: return "That folder is already one of your sections.";
    case Overlap::nested:
      return "That folder is inside, or contains, another section. Choose a folder that is separate from your other "
             "sections.";
    case Overlap::none: break;
  }
  return std::nullopt;
}

std::vector<fs::path> broadFolders(const fs::path& home, const std::string& userDirs) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kUserFolders = {{
      {"DESKTOP", "Desktop"},
      {"DOCUMENTS", "Documents"},
      {"DOWNLOAD", "Downloads"},
      {"MUSIC", "Music"},
      {"PICTURES", "Pictures"},
      {"PUBLICSHARE", "Public"},
      {"TEMPLATES", "Templates"},
      {"VIDEOS", "Videos"},
  }};
  std::vector<fs::path> out{home};
  for (const auto& [key, fallback] : kUserFolders) {
    // The default stands unless a usable line replaces it, and the last usable line for the key
    // wins. Values that are neither absolute nor start with "$HOME" are ignored.
    fs::path folder = home / fallback;
    std::istringstream lines(userDirs);
    std::string line;
    const std::string prefix = "XDG_" + std::string(key) + "_DIR=";
    while (std::getline(lines, line)) {
      const std::string trimmed = Text::trimWhitespaceAndNewlines(line);
      if (!trimmed.starts_with(prefix)) continue;
      std::string value = trimmed.substr(prefix.size());
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      // Drops the five characters of "$HOME" and keeps the rest: with home "/home/u",
      // "$HOME/Bilder" becomes "/home/u/Bilder".
      if (value.starts_with("$HOME")) folder = fs::path(home.string() + value.substr(5));
      else if (!value.empty() && value.front() == '/') folder = value;
    }
    // A user folder set to the home folder itself is the home folder, already listed.
    folder = folder.lexically_normal();
    if (std::find(out.begin(), out.end(), folder) == out.end()) out.push_back(folder);
  }
  return out;
}

std::variant<std::string, Deletable> checkDeletion(const std::string& name, const fs::path& folder,
                                                   const std::vector<fs::path>& broad) {
  const fs::path real = resolvedFolder(folder);
  // The root counts as a component, so "/home/u" has three and is refused, while "/home/u/Notes"
  // has four and passes.
  const auto components = std::distance(real.begin(), real.end());
  const bool isBroad = std::any_of(broad.begin(), broad.end(), [&](const fs::path& b) {
    return withTrailingSlash(resolvedFolder(b)) == withTrailingSlash(real);
  });
  if (isBroad || components < 4)
    return nameInQuotes(name) + " uses a broad folder (" + real.string() +
           "), so I won’t move it to the Trash. Use Remove in Settings, then delete the pages yourself in the file "
           "manager.";

  Deletable found;
  std::int64_t foreign = 0;
  std::int64_t files = 0;
  std::error_code error;
  // Without the option to follow directory links, the walk stays inside the real tree. A folder
  // that is missing, unreadable or not a directory fails here.
  fs::recursive_directory_iterator walk(real, fs::directory_options::none, error);
  if (error) return "I couldn’t find that section’s folder.";
  for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (error) {
      // An entry that cannot be looked into is something the check cannot vouch for.
      ++foreign;
      break;
    }
    const fs::directory_entry& entry = *walk;
    const std::string leaf = entry.path().filename().string();
    const bool top = walk.depth() == 0;
    std::error_code statusError;
    // Looks at the entry itself, not at a link's target, so a link named "x.md" is no regular file
    // and counts as foreign. An entry whose status cannot be read ends up there too.
    const fs::file_status status = entry.symlink_status(statusError);
    if (leaf.starts_with(".")) {
      // Only a real directory at the top gets this exemption; a link or a deeper folder of the
      // same name is counted below. Its contents are skipped and do not use up the file limit.
      if (top && leaf == ".sundrelane" && fs::is_directory(status)) {
        walk.disable_recursion_pending();
        continue;
      }
      if (top && leaf == ".obsidian" && fs::is_directory(status)) {
        found.holdsObsidian = true;
        walk.disable_recursion_pending();
        continue;
      }
      // Anything else hidden (a ".git" folder, a stray dotfile) would go to the Trash unseen.
      ++foreign;
      // A hidden folder counts as one file however much it holds, since the walk does not enter
      // it.
      ++files;
      walk.disable_recursion_pending();
    } else if (fs::is_directory(status)) {
      continue;
    } else {
      ++files;
      const bool page = fs::is_regular_file(status) &&
                        Text::lowercased(entry.path().extension().string()) == ".md";
      if (page) ++found.pageCount;
      else ++foreign;
    }
    // Pages and foreign files both count: 5000 pass, and the next one ends the walk. This refusal
    // therefore comes before the one for foreign files.
    if (files > maxCheckedFiles)
      return "The folder for " + nameInQuotes(name) + " holds too many files to check" + keepOutOfTrashTail();
  }
  if (foreign > 0)
    return "The folder for " + nameInQuotes(name) + " holds " + std::to_string(foreign) + (foreign == 1 ? " file" : " files") +
           " that aren’t Library pages" + keepOutOfTrashTail();
  return found;
}

}  // namespace sundrelane::SectionFolders
