#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Library/DiffLine.hpp"
#include "Library/Page.hpp"
#include "Library/PageID.hpp"

namespace sundrelane {

// One proposed page edit awaiting the user's review. A value.
struct PageChange {
  PageID pageID;              // the page to write
  std::optional<Page> before; // the current page; absent for a new page
  Page after;                 // the page as it would be written
  std::string reason;         // shown with the change
  std::vector<DiffLine> diff; // the line diff from the old body to the new
  std::vector<std::string> warnings;
  std::optional<std::string> source;
  bool needsAttention = false;  // the review leaves the change unticked when true
  bool edited = false;

  bool operator==(const PageChange&) const = default;
};

}  // namespace sundrelane
