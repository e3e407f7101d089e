#include "Library/ObsidianLink.hpp"

#include "Platform/Text.hpp"

namespace sundrelane::ObsidianLink {

std::optional<std::string> url(std::string_view path) {
  // Ill-formed bytes would be encoded as U+FFFD and name another file.
  // The first character must be a slash itself, not one carrying a mark.
  if (!Text::isValidUTF8(path) || Text::findCharacters(path, "/") != 0) return std::nullopt;
  return "obsidian://open?path=" + Text::percentEncode(path, "-._~/");
}

}  // namespace sundrelane::ObsidianLink
