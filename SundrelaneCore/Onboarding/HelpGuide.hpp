#pragma once

#include <span>
#include <string_view>

// The help sheet's topics: what the product does, in fifteen short topics of one to three sentences each.
// Fixed text; any thread.
namespace sundrelane::HelpGuide {

struct Topic {
  std::string_view id;
  std::string_view title;
  std::string_view symbol;  // an icon name of the icon table
  std::span<const std::string_view> steps;
};

std::span<const Topic> topics();

}  // namespace sundrelane::HelpGuide
