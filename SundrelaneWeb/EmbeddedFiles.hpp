#pragma once

#include <string_view>

// Text files of the repository built into the library (the tracker host table, the page scripts).
namespace sundrelane::web::EmbeddedFiles {

// The whole text of the file of that name (its name only, no folder); empty for a name that was not built in.
// Any thread; the text lives for the whole run.
std::string_view text(std::string_view fileName) noexcept;

}  // namespace sundrelane::web::EmbeddedFiles
