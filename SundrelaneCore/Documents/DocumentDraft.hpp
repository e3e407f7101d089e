#pragma once

#include <string>

namespace sundrelane {

// A document ready to be written as a file: its title (also the start of the file's name) and its body as
// Markdown. A plain value.
struct DocumentDraft {
  std::string title;
  std::string markdown;

  bool operator==(const DocumentDraft&) const = default;
};

}  // namespace sundrelane
