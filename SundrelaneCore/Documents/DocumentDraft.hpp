#pragma once

#include <string>

namespace sundrelane {

// A document ready to be written as a file: its title (also the start of the file's name) and its body as
// Markdown. A plain value.
struct DocumentDraft {
  std::string title;
  std::string markdown;

  // Whether the body holds at least one table block (MarkdownBlocks::parse), the one thing a spreadsheet
  // file can be made from. The title is not looked at. Throws only std::bad_alloc.
  bool hasTable() const;

  bool operator==(const DocumentDraft&) const = default;
};

}  // namespace sundrelane
