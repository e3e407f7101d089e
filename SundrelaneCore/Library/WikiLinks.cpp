#include "Library/WikiLinks.hpp"

#include <algorithm>
#include <functional>
#include <iterator>

#include "Library/PageID.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::WikiLinks {
namespace {

bool isASCII(char c) noexcept { return static_cast<unsigned char>(c) < 0x80; }

// Text::findCharacters for a needle of brackets: a scan finds the links of every page it reads, and
// between ASCII bytes there is always a character boundary (a bracket never ends a CR LF pair), so only a
// marker next to other text asks the break rules.
std::size_t findMarker(std::string_view text, std::string_view marker, std::size_t from) {
  const std::size_t found = text.find(marker, from);
  if (found == std::string_view::npos) return found;
  const std::size_t end = found + marker.size();
  if ((found == 0 || isASCII(text[found - 1])) && (end == text.size() || isASCII(text[end]))) return found;
  return Text::findCharacters(text, marker, found);
}

// The page's own name in a link's target: the text before any "|", then before any "#", and of that the
// last non-empty piece between slashes. Every marker is looked for as whole characters: a mark joined to
// a bracket, "|", "#" or "/" makes it another character, as it does on screen.
std::string_view nameOf(std::string_view target) {
  // In ASCII text every byte is a whole character.
  const bool ascii = std::all_of(target.begin(), target.end(), isASCII);
  const auto find = [&](std::string_view text, std::string_view needle, std::size_t from = 0) {
    return ascii ? text.find(needle, from) : Text::findCharacters(text, needle, from);
  };
  target = target.substr(0, find(target, "|"));
  target = target.substr(0, find(target, "#"));
  std::string_view name;
  for (std::size_t start = 0;;) {
    const std::size_t slash = find(target, "/", start);
    if (const std::string_view piece = target.substr(start, slash - start); !piece.empty()) name = piece;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return name;
}

}  // namespace

std::vector<std::string> targets(std::string_view body) {
  // The slugs are gathered in lists each thread keeps, so that a scan grows none per page, and the result
  // is made at its size: every scan entry keeps one.
  thread_local std::vector<std::string> found;
  // A new slug is told from those found by its hash first: most pages link to a few, some to hundreds.
  thread_local std::vector<std::size_t> hashes;
  found.clear();
  hashes.clear();
  for (std::size_t position = 0;;) {
    const std::size_t open = findMarker(body, "[[", position);
    if (open == std::string_view::npos) break;
    const std::size_t close = findMarker(body, "]]", open + 2);
    if (close == std::string_view::npos) break;
    position = close + 2;

    std::string slug = PageID::slugify(nameOf(body.substr(open + 2, close - open - 2)));
    if (slug.empty()) continue;
    const std::size_t hash = std::hash<std::string>{}(slug);
    bool seen = false;
    for (std::size_t i = 0; i < hashes.size() && !seen; ++i) seen = hashes[i] == hash && found[i] == slug;
    if (seen) continue;
    hashes.push_back(hash);
    found.push_back(std::move(slug));
  }
  return std::vector<std::string>(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

}  // namespace sundrelane::WikiLinks
