/*
 * Builds styled text piece by piece and looks up the attributes at an offset. Text is added to
 * `runs` only through the first `append`, which the other two builders call, so joining happens in
 * one place.
 */
#include "Records/StyledText.hpp"

#include <algorithm>

namespace sundrelane {

StyledText StyledText::plain(std::string text) {
  StyledText styled;
  styled.append(text, TextAttributes{});
  return styled;
}

void StyledText::append(std::string_view piece, const TextAttributes& attributes) {
  if (piece.empty()) return;
  const std::size_t start = text.size();
  text.append(piece);
  // "ab" then "c" with equal attributes give one run of length 3, never two equal neighbours.
  if (!runs.empty() && runs.back().attributes == attributes) {
    runs.back().length += piece.size();
    return;
  }
  runs.push_back(StyledRun{start, piece.size(), attributes});
}

void StyledText::append(const StyledText& other, std::size_t begin, std::size_t end) {
  end = std::min(end, other.text.size());
  if (begin >= end) return;
  // The first run that ends after `begin`.
  auto run = std::upper_bound(other.runs.begin(), other.runs.end(), begin,
                              [](std::size_t offset, const StyledRun& r) { return offset < r.end(); });
  for (; run != other.runs.end() && run->start < end; ++run) {
    // Cuts the run to the range: [3, 8) over runs [0, 5) and [5, 10) appends [3, 5), then [5, 8).
    const std::size_t from = std::max(begin, run->start);
    const std::size_t to = std::min(end, run->end());
    append(std::string_view(other.text).substr(from, to - from), run->attributes);
  }
}

TextAttributes StyledText::attributesAt(std::size_t offset) const {
  // An offset equal to a run's end belongs to the next run.
  const auto run = std::upper_bound(runs.begin(), runs.end(), offset,
                                    [](std::size_t value, const StyledRun& r) { return value < r.end(); });
  return run == runs.end() ? TextAttributes{} : run->attributes;
}

}  // namespace sundrelane
