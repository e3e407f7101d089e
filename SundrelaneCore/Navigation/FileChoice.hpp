#pragma once

// The app's own save dialog and folder chooser, shown where the desktop offers none of its own: their fixed
// words, the file a typed name becomes, and the sentences they show. Pure functions; any thread. Never
// throw but std::bad_alloc.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Words.hpp"

namespace sundrelane::FileChoice {

// The dialogs' fixed words, by the keys their QML reads.
std::span<const Word> words();

// The file that saving under the typed name `typed` in `folder` writes: the name without blanks at its
// ends, with `extension` (".pdf") added unless the name already ends with it in any letter case. Nothing for
// a name that is empty, "." or "..", or holds a slash or a NUL.
std::optional<std::filesystem::path> savedFile(const std::filesystem::path& folder, std::string_view typed,
                                               std::string_view extension);

// The name a new folder typed as `typed` gets, by the rules of savedFile without an extension.
std::optional<std::string> folderName(std::string_view typed);

// "“Memo.pdf” already exists. Do you want to replace it?"
std::string replaceQuestion(std::string_view fileName);

// "Couldn’t make the folder “<name>”: <reason>"
std::string folderNotMade(std::string_view name, std::string_view reason);

}  // namespace sundrelane::FileChoice
