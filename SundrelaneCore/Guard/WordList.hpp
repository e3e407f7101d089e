#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sundrelane::WordList {

// The text of a word list of Guard/Data, by file name ("given-names.txt"), as built into the library; empty
// for an unknown name. Any thread.
std::string_view embeddedText(std::string_view fileName) noexcept;

// The entries of a built-in word list: one per line, trimmed, without blank lines and without the lines
// starting with "#" (the first line names the list's source and licence). Throws std::invalid_argument for
// a list that is not built in.
std::vector<std::string> entries(std::string_view fileName);

// The entries folded (lower case without diacritics, Text::fold), as a set for look-ups.
std::unordered_set<std::string> foldedSet(std::string_view fileName);

}  // namespace sundrelane::WordList
