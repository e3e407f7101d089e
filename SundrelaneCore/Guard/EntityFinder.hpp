#pragma once

#include <string_view>
#include <vector>

#include <unicode/unistr.h>

#include "Guard/PIIKind.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

// One stretch of a text that a finder recognised, in UTF-16 code units of that text.
struct EntityMatch {
  PIIKind kind = PIIKind::personName;
  Text::Range range;

  bool operator==(const EntityMatch&) const = default;
};

// A rule- and word-list-based recogniser of one family of personal details (names, street addresses) in
// running text. Heuristics: what they recognise is a best guess, measured on a labelled sample in the tests.
//
// Thread rule: finders are immutable after construction; `find` may run on any number of threads at once.
class EntityFinder {
 public:
  virtual ~EntityFinder() = default;

  // The matches in `text`, left to right, pairwise non-overlapping. `language` is a BCP 47 language code
  // ("en", "de", ...) for the text; a finder uses what it knows of that language and falls back to its
  // general rules otherwise. Never throws but std::bad_alloc.
  virtual std::vector<EntityMatch> find(const icu::UnicodeString& text, std::string_view language) const = 0;
};

}  // namespace sundrelane
