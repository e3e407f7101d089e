#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Dates.hpp"

namespace sundrelane {

// One entry of a feed document as read, texts already plain.
struct ParsedItem {
  std::optional<std::string> guid;  // absent when the entry had no guid or id element
  std::string title;
  std::string link;
  std::optional<Date> published;
  std::string summary;

  bool operator==(const ParsedItem&) const = default;
};

// One feed document as read: its title and its entries in document order.
struct ParsedFeed {
  std::string title;
  std::vector<ParsedItem> items;

  bool operator==(const ParsedFeed&) const = default;
};

}  // namespace sundrelane
