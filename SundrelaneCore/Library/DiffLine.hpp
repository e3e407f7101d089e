#pragma once

#include <string>

namespace sundrelane {

// One line of a line diff: what happened to it, and its text without the line feed.
struct DiffLine {
  // In this order: in both texts, only in the new text, only in the old text.
  enum class Kind { same, added, removed };

  Kind kind = Kind::same;
  std::string text;

  bool operator==(const DiffLine&) const = default;
};

}  // namespace sundrelane
