#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Library/DiffLine.hpp"
#include "Library/KBUpdateLimits.hpp"
#include "Library/Page.hpp"
#include "Library/PageID.hpp"

namespace sundrelane {

// One proposed page edit awaiting the user's review, identified by its page (a proposal holds at most
// one change per page). A value.
struct PageChange {
  PageID pageID;              // the page to write
  std::optional<Page> before; // the page as read when the edit was proposed; absent for a new page
  Page after;                 // the complete page as it would be written
  std::string reason;         // shown with the change
  std::vector<DiffLine> diff; // the line diff from the old body (empty for a new page) to the new
  std::vector<std::string> warnings;
  std::optional<std::string> source;  // the conversation sentence that best supports the new text
  bool needsAttention = false;  // the review leaves the change unticked when true
  bool edited = false;          // the user replaced the proposed body in review

  const PageID& id() const noexcept { return pageID; }
  bool isNew() const noexcept { return !before.has_value(); }

  // The same change with a body the user wrote in review: `after` takes `body` exactly as given (title,
  // tags and dates kept), `diff` is redone from the old body, and `edited` is set. Nothing when `body` is
  // blank (only white space and line breaks) or longer than `limits.maxBodyCharacters` (40000 without
  // limits); the caller then keeps the previous change. Pure.
  std::optional<PageChange> editing(const std::string& body,
                                    const std::optional<KBUpdateLimits>& limits = std::nullopt) const;

  bool operator==(const PageChange&) const = default;
};

}  // namespace sundrelane
