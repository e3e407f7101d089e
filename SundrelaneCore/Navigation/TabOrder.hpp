#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sundrelane::TabOrder {

// The sidebar places in their default order.
inline constexpr std::array<std::string_view, 8> defaultOrder{"search", "orvikAI", "friends", "browser",
                                                              "rss",    "mail",    "notes",   "library"};

// The saved identifiers that are known, each at its first occurrence only, in saved order, followed by the
// known identifiers not yet listed, in known order. No saved list gives the known list. Never throws but
// std::bad_alloc.
std::vector<std::string> resolve(const std::optional<std::vector<std::string>>& saved,
                                 const std::vector<std::string>& known);

// `order` with the first `moving` taken out and put in at the index `onto` had before (so it lands after
// `onto` when dragged towards the end, before it when dragged towards the front). Unchanged when the two are
// equal or either is missing.
std::vector<std::string> move(std::vector<std::string> order, std::string_view moving, std::string_view onto);

// First those of the fixed order "search", "orvikAI", "friends", "browser", "rss", "mail", "notes",
// "library" that occur in `places`, in that fixed order, then the other strings of `places` in their order.
std::vector<std::string> naturalOrder(const std::vector<std::string>& places);

}  // namespace sundrelane::TabOrder

namespace sundrelane {

// What travels with a dragged sidebar place ("sidebar") or side-panel tab ("context"): the list it belongs
// to and its identifier. JSON form {"kind", "id"}, both strings; other members are ignored.
struct TabDrag {
  std::string kind;
  std::string id;

  bool operator==(const TabDrag&) const = default;

  // The payload's bytes as offered to drag and drop.
  std::string payload() const;
  // The drag in a payload, or nothing when it is not a TabDrag's JSON form.
  static std::optional<TabDrag> fromPayload(std::string_view bytes);

  // The drag of the sidebar place `id`, wherever its row is shown (the sidebar, the settings' list).
  static TabDrag ofPlace(std::string id) { return TabDrag{"sidebar", std::move(id)}; }
  // The id of the sidebar place a dropped payload carries; nothing for any other payload (a side-panel
  // tab, text, anything that is not a TabDrag), which a place row refuses.
  static std::optional<std::string> sidebarPlace(std::string_view bytes);
};

void to_json(nlohmann::json& j, const TabDrag& drag);
// Throws JsonError when a member is missing or not a string.
void from_json(const nlohmann::json& j, TabDrag& drag);

}  // namespace sundrelane
