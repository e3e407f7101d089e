#pragma once

#include <string>

namespace sundrelane {

// One piece of a streamed reply: part of the visible answer, or part of the model's reasoning (shown apart
// from the answer; only the local model server client produces reasoning). Compared by kind and text.
struct StreamEvent {
  enum class Kind { text, thinking };

  Kind kind = Kind::text;
  std::string value;

  static StreamEvent text(std::string piece) { return {Kind::text, std::move(piece)}; }
  static StreamEvent thinking(std::string piece) { return {Kind::thinking, std::move(piece)}; }

  bool operator==(const StreamEvent&) const = default;
};

}  // namespace sundrelane
