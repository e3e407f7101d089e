/*
 * Supplies the file chooser's words and checks the names typed into it. savedFile relies on
 * folderName for validation, so files and new folders obey the same rules, and an unusable name
 * gives nothing instead of a path.
 */
#include "Navigation/FileChoice.hpp"

#include "Platform/Text.hpp"

namespace sundrelane::FileChoice {

namespace {

constexpr Word kWords[] = {
    {"name", "Name:"},
    {"folder", "Folder:"},
    {"up", "Up one folder"},
    {"home", "Home folder"},
    {"newFolder", "New Folder"},
    {"newFolderName", "Name of the new folder"},
    {"create", "Create"},
    {"save", "Save"},
    {"cancel", "Cancel"},
    {"replace", "Replace"},
    {"emptyFolder", "No folders here."},
    {"folders", "Folders and files"},
};

bool endsWithFolded(std::string_view text, std::string_view end) {
  return Text::lowercased(text).ends_with(Text::lowercased(end));
}

}  // namespace

std::span<const Word> words() { return kWords; }

std::optional<std::string> folderName(std::string_view typed) {
  std::string name = Text::trimWhitespace(typed);
  // The explicit length 2 keeps the NUL in the searched set; without it the view would end at the
  // NUL and hold only the slash.
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
    return std::nullopt;
  return name;
}

std::optional<std::filesystem::path> savedFile(const std::filesystem::path& folder, std::string_view typed,
                                               std::string_view extension) {
  std::optional<std::string> name = folderName(typed);
  if (!name) return std::nullopt;
  // With ".md", "notes" becomes "notes.md", while "Notes.MD" stays as typed.
  if (!extension.empty() && !endsWithFolded(*name, extension)) *name += extension;
  // With no slash in the name, the result stays directly inside the folder; an absolute name would
  // replace it.
  return folder / *name;
}

std::string replaceQuestion(std::string_view fileName) {
  return "\u201C" + std::string(fileName) + "\u201D already exists. Do you want to replace it?";
}

std::string folderNotMade(std::string_view name, std::string_view reason) {
  return "Couldn\u2019t make the folder \u201C" + std::string(name) + "\u201D: " + std::string(reason);
}

}  // namespace sundrelane::FileChoice
