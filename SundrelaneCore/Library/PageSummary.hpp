#pragma once

#include <optional>
#include <string>

#include "Library/PageID.hpp"
#include "Platform/Dates.hpp"

namespace sundrelane {

// The list entry of one page: its location, and the title and `updated` date read from its file.
// Identified by its location. A value.
struct PageSummary {
  PageID pageID;
  std::string title;
  Date updated{};

  const PageID& id() const noexcept { return pageID; }

  // The first component when the page lies in a folder; nothing for a page at the top of the section.
  std::optional<std::string> folder() const {
    if (pageID.components.size() < 2) return std::nullopt;
    return pageID.components.front();
  }

  bool operator==(const PageSummary&) const = default;
};

}  // namespace sundrelane
