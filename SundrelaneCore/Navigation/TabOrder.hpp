#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sundrelane::TabOrder {

// The saved identifiers that are known, each at its first occurrence only, in saved order, followed by the
// known identifiers not yet listed, in known order. No saved list gives the known list. Never throws but
// std::bad_alloc.
std::vector<std::string> resolve(const std::optional<std::vector<std::string>>& saved,
                                 const std::vector<std::string>& known);

// First those of the fixed order "search", "orvikAI", "friends", "browser", "rss", "mail", "notes",
// "library" that occur in `places`, in that fixed order, then the other strings of `places` in their order.
std::vector<std::string> naturalOrder(const std::vector<std::string>& places);

}  // namespace sundrelane::TabOrder
