#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

// How one stretch of styled text is presented. Styles nest by union: emphasis inside emphasis is emphasis.
struct TextAttributes {
  bool emphasis = false;
  bool strong = false;
  bool code = false;
  bool strikethrough = false;
  // The address the stretch links to.
  std::optional<std::string> link;
  // The address of an image whose alternative text the stretch is. Only parsed Markdown carries one;
  // rendered text never does.
  std::optional<std::string> imageURL;

  bool operator==(const TextAttributes&) const = default;
};

// A stretch of a StyledText's text, in UTF-8 bytes.
struct StyledRun {
  std::size_t start = 0;
  std::size_t length = 0;
  TextAttributes attributes;

  std::size_t end() const noexcept { return start + length; }

  bool operator==(const StyledRun&) const = default;
};

// Text with inline presentation: plain data, not markup, so nothing in the text is ever interpreted.
//
// Invariant kept by `append` (and by everything that returns a StyledText): `text` is well-formed UTF-8;
// `runs` cover `text` from start to end in order, without gaps; no run is empty; two neighbouring runs never
// have equal attributes; every run boundary falls between two Unicode scalars. Empty text has no runs.
// Offsets are UTF-8 bytes: take a run's bytes with `slice` and convert them as a whole (a screen converting
// to UTF-16 converts run by run).
//
// A value: copyable, comparable, no thread rule of its own.
struct StyledText {
  std::string text;
  std::vector<StyledRun> runs;

  // `text` as one unstyled run.
  static StyledText plain(std::string text);

  // Appends `piece` with `attributes`, joining the last run when its attributes are equal. Nothing for
  // empty `piece`. REQUIRES: `piece` is well-formed UTF-8.
  void append(std::string_view piece, const TextAttributes& attributes);

  // Appends bytes [begin, end) of `other` with their attributes. The bounds are clamped to other's text;
  // REQUIRES: they fall between scalars, and `other` is not this text.
  void append(const StyledText& other, std::size_t begin, std::size_t end);

  std::string_view slice(const StyledRun& run) const noexcept {
    return std::string_view(text).substr(run.start, run.length);
  }

  // The attributes of the byte at `offset`; default attributes past the end.
  TextAttributes attributesAt(std::size_t offset) const;

  bool operator==(const StyledText&) const = default;
};

}  // namespace sundrelane
