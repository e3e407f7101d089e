#include "Navigation/TabOrder.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace sundrelane::TabOrder {
namespace {

constexpr std::array<std::string_view, 8> kNaturalOrder{"search", "orvikAI", "friends", "browser",
                                                        "rss",    "mail",    "notes",   "library"};

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

std::vector<std::string> resolve(const std::optional<std::vector<std::string>>& saved,
                                 const std::vector<std::string>& known) {
  if (!saved) return known;
  std::vector<std::string> out;
  for (const auto& id : *saved)
    if (contains(known, id) && !contains(out, id)) out.push_back(id);
  for (const auto& id : known)
    if (!contains(out, id)) out.push_back(id);
  return out;
}

std::vector<std::string> naturalOrder(const std::vector<std::string>& places) {
  std::vector<std::string> out;
  for (const auto place : kNaturalOrder)
    if (contains(places, place)) out.emplace_back(place);
  for (const auto& place : places)
    if (std::find(kNaturalOrder.begin(), kNaturalOrder.end(), place) == kNaturalOrder.end()) out.push_back(place);
  return out;
}

}  // namespace sundrelane::TabOrder
