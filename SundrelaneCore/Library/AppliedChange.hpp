#pragma once

#include <optional>

#include "Library/PageID.hpp"
#include "Library/PageVersion.hpp"

namespace sundrelane {

// The undo record of one saved page change: the page that a save wrote, and the history version under
// which the save kept the page's earlier text. KnowledgeBase::undo takes a batch of them back. A value.
struct AppliedChange {
  PageID pageID;
  // What `KnowledgeBase::write` returned: nothing when the page did not exist before the save.
  std::optional<PageVersion> previous;

  // True when the save created the page, so undoing it deletes the page.
  bool wasNew() const noexcept { return !previous.has_value(); }

  bool operator==(const AppliedChange&) const = default;
};

}  // namespace sundrelane
