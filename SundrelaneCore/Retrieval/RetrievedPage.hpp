#pragma once

#include <string>

#include "Library/PageID.hpp"

namespace sundrelane {

// One excerpt chosen for a message. A value.
struct RetrievedPage {
  PageID pageID;
  std::string title;
  std::string excerpt;     // the leading part of the body sent to the model
  bool truncated = false;  // the excerpt is shorter than the body
  std::string wikiKey;     // the source's key; empty when retrieved from a single section
  std::string wikiName;    // the source's display name; empty when retrieved from a single section

  // The key naming the page among a reply's sources: wikiKey + "#" + path, or the path alone when
  // wikiKey is empty.
  std::string source() const;

  bool operator==(const RetrievedPage&) const = default;
};

}  // namespace sundrelane
