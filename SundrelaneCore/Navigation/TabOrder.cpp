/*
 * Orders lists of tab ids and packs a dragged tab into JSON and back. The list functions work on
 * copies and return the new order, so the caller's list stays as it was. A drop is read by
 * fromPayload, and sidebarPlace narrows it to drags of the sidebar kind, whose id can then be
 * passed to move.
 */
#include "Navigation/TabOrder.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Platform/Json.hpp"

namespace sundrelane::TabOrder {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

std::vector<std::string> resolve(const std::optional<std::vector<std::string>>& saved,
                                 const std::vector<std::string>& known) {
  if (!saved) return known;
  std::vector<std::string> out;
  // Drops unknown ids and repeats; the next loop appends known ids the saved list lacks. Saved b,
  // x, b with known a, b, c gives b, a, c.
  for (const auto& id : *saved)
    if (contains(known, id) && !contains(out, id)) out.push_back(id);
  for (const auto& id : known)
    if (!contains(out, id)) out.push_back(id);
  return out;
}

std::vector<std::string> move(std::vector<std::string> order, std::string_view moving, std::string_view onto) {
  if (moving == onto) return order;
  const auto from = std::find(order.begin(), order.end(), moving);
  const auto to = std::find(order.begin(), order.end(), onto);
  if (from == order.end() || to == order.end()) return order;
  // Taken as an index because the erase below invalidates both iterators. The moved entry ends at
  // the index `onto` had: in a, b, c, d, moving a onto c gives b, c, a, d, and moving d onto b
  // gives a, d, b, c. The index is at most the shortened list's size, so the insert stays in
  // range.
  const auto target = to - order.begin();
  std::string entry = std::move(*from);
  order.erase(from);
  order.insert(order.begin() + target, std::move(entry));
  return order;
}

std::vector<std::string> naturalOrder(const std::vector<std::string>& places) {
  std::vector<std::string> out;
  for (const auto place : defaultOrder)
    if (contains(places, place)) out.emplace_back(place);
  // Places the default order does not name go last, in the order they were given, instead of being
  // lost.
  for (const auto& place : places)
    if (std::find(defaultOrder.begin(), defaultOrder.end(), place) == defaultOrder.end()) out.push_back(place);
  return out;
}

}  // namespace sundrelane::TabOrder

namespace sundrelane {

void to_json(nlohmann::json& j, const TabDrag& drag) { j = nlohmann::json{{"kind", drag.kind}, {"id", drag.id}}; }

void from_json(const nlohmann::json& j, TabDrag& drag) {
  drag.kind = Json::require<std::string>(j, "kind");
  drag.id = Json::require<std::string>(j, "id");
}

// The members in their documented order, which nlohmann::json would sort.
std::string TabDrag::payload() const { return nlohmann::ordered_json{{"kind", kind}, {"id", id}}.dump(); }

// Bytes that do not parse and JSON without the two required members both end as nullopt, so a
// foreign drop raises no exception for bad content.
std::optional<TabDrag> TabDrag::fromPayload(std::string_view bytes) {
  const std::optional<nlohmann::json> json = Json::parse(bytes);
  if (!json) return std::nullopt;
  try {
    return json->get<TabDrag>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> TabDrag::sidebarPlace(std::string_view bytes) {
  auto drag = fromPayload(bytes);
  if (!drag || drag->kind != "sidebar") return std::nullopt;
  return std::move(drag->id);
}

}  // namespace sundrelane
