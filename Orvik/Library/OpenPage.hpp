#pragma once

#include <vector>

#include "Base/PageRef.hpp"
#include "Library/Page.hpp"
#include "Library/PageID.hpp"
#include "Library/PageVersion.hpp"

namespace orvik {

// What one load of a Library page gave the reader: where the page is, the page, its stored versions
// (newest first) and the pages of its section that link to it. A value.
struct OpenPage {
  PageRef ref;
  sundrelane::Page page;
  std::vector<sundrelane::PageVersion> history;
  std::vector<sundrelane::PageID> backlinks;

  bool operator==(const OpenPage&) const = default;
};

}  // namespace orvik
