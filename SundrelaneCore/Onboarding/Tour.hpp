#pragma once

// The guided tour's content and rules: its eight stops with their card texts, the anchors the stops point
// at, when the tour starts by itself, how the steps move, and where a card goes beside its cut-out. Pure
// values; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Words.hpp"

namespace sundrelane {

// One stop of the tour: the card's title and text, and the id of the element it points at (none: the card
// is centred and nothing is cut out).
struct TourStep {
  std::string_view id;
  std::string_view title;
  std::string_view text;
  std::optional<std::string_view> anchor;

  bool operator==(const TourStep&) const = default;
};

// A rectangle in the overlay's space; y grows downwards.
struct TourRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const TourRect&) const = default;
};

struct TourPoint {
  double x = 0;
  double y = 0;

  bool operator==(const TourPoint&) const = default;
};

namespace Tour {

// The tour counts as seen once the stored seen version reaches this.
inline constexpr std::int64_t version = 1;

// The stops, in order.
std::span<const TourStep> steps();

// Whether the tour has not been completed or skipped yet at `seenVersion`.
bool shouldStart(std::int64_t seenVersion) noexcept;

// Where the running tour goes from `step` (none: not running): on to the next step, none after the last.
std::optional<std::size_t> next(std::optional<std::size_t> step) noexcept;
// Back one step; the first step and no tour stay as they are.
std::optional<std::size_t> previous(std::optional<std::size_t> step) noexcept;

// The card's counter for the step at `index`: "3 of 8".
std::string counter(std::size_t index);

// The clear rectangle around an anchor's bounds: 6 points wider on every side.
TourRect cutOut(const TourRect& anchor) noexcept;

// The centre of the card for `cutOut` (none: no cut-out) in an overlay `width` × `height`: beside the
// cut-out on the right, else on the left, else below, else above, clamped clear of the edges; centred where
// no side has room or there is no cut-out.
TourPoint cardPosition(const std::optional<TourRect>& cutOut, double width, double height) noexcept;

// The card's fixed words, by the keys its QML reads.
std::span<const Word> words();

}  // namespace Tour

}  // namespace sundrelane
