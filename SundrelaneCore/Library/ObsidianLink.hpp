#pragma once

#include <optional>
#include <string>
#include <string_view>

// The hand-off that makes the outside Obsidian application open a file. The core only builds the link;
// opening it belongs to the application. Pure functions, any thread.
namespace sundrelane::ObsidianLink {

// What the application looks Obsidian up by before handing it a link. On Linux the desktop registers an
// application for a URL scheme as the default handler of the MIME type "x-scheme-handler/<scheme>"
// (`xdg-mime query default x-scheme-handler/obsidian`), so that type names Obsidian here.
inline constexpr std::string_view bundleIdentifier = "x-scheme-handler/obsidian";

// "obsidian://open?path=" followed by the absolute file `path`, percent-encoded except for letters,
// marks and digits of every script and - . _ ~ /. Nothing when the first character of `path` is not "/"
// (a slash carrying a mark is another character) or `path` is not well-formed UTF-8.
std::optional<std::string> url(std::string_view path);

}  // namespace sundrelane::ObsidianLink
