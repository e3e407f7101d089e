#include "Library/WikiLinks.hpp"

#include <unordered_set>

#include "Library/PageID.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::WikiLinks {

// Every marker is looked for as whole characters: a mark joined to a bracket, "|", "#" or "/" makes it
// another character, as it does on screen.
std::vector<std::string> targets(std::string_view body) {
  std::vector<std::string> result;
  std::unordered_set<std::string> seen;
  std::size_t position = 0;
  for (;;) {
    const std::size_t open = Text::findCharacters(body, "[[", position);
    if (open == std::string_view::npos) break;
    const std::size_t close = Text::findCharacters(body, "]]", open + 2);
    if (close == std::string_view::npos) break;

    std::string_view target = body.substr(open + 2, close - open - 2);
    target = target.substr(0, Text::findCharacters(target, "|"));
    target = target.substr(0, Text::findCharacters(target, "#"));
    // The last non-empty piece between slashes: the page's own name.
    std::string_view name;
    for (std::size_t start = 0;;) {
      const std::size_t slash = Text::findCharacters(target, "/", start);
      if (const std::string_view piece = target.substr(start, slash - start); !piece.empty()) name = piece;
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }

    std::string slug = PageID::slugify(name);
    if (!slug.empty() && seen.insert(slug).second) result.push_back(std::move(slug));
    position = close + 2;
  }
  return result;
}

}  // namespace sundrelane::WikiLinks
