/*
 * Cuts an embedded list into entries, and folds those same entries into a set, where entries that
 * fold alike become one.
 */
#include "Guard/WordList.hpp"

#include <stdexcept>

#include "Platform/Text.hpp"

namespace sundrelane::WordList {

std::vector<std::string> entries(std::string_view fileName) {
  const std::string_view text = embeddedText(fileName);
  if (text.empty()) throw std::invalid_argument("no built-in word list " + std::string(fileName));
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Trimming comes before the test for "#", so an indented comment line is dropped too.
    std::string line = Text::trimWhitespaceAndNewlines(text.substr(start, end - start));
    if (!line.empty() && line.front() != '#') out.push_back(std::move(line));
    // Without a final line feed, end is the text's size, so start passes it and the loop ends.
    start = end + 1;
  }
  return out;
}

std::unordered_set<std::string> foldedSet(std::string_view fileName) {
  std::unordered_set<std::string> set;
  for (const std::string& entry : entries(fileName)) set.insert(Text::fold(entry));
  return set;
}

}  // namespace sundrelane::WordList
