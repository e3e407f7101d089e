#include "Library/ObsidianLink.hpp"

#include "Platform/Text.hpp"

namespace sundrelane::ObsidianLink {

std::optional<std::string> url(std::string_view path) {
  // Ill-formed bytes would be encoded as U+FFFD and name another file.
  if (!path.starts_with('/') || !Text::isValidUTF8(path)) return std::nullopt;
  return "obsidian://open?path=" + Text::percentEncode(path, "-._~/");
}

}  // namespace sundrelane::ObsidianLink
