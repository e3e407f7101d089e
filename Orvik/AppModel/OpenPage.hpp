#pragma once

#include <vector>

#include "Library/Page.hpp"
#include "Library/PageID.hpp"
#include "Library/PageVersion.hpp"

namespace orvik {

// The page open in the Library screen, with its earlier versions and the pages that link to it.
// Has no equality: every assignment is a change.
struct OpenPage {
  sundrelane::PageID id;
  sundrelane::Page page;
  std::vector<sundrelane::PageVersion> history;
  std::vector<sundrelane::PageID> backlinks;
};

}  // namespace orvik
