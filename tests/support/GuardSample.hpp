#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "Guard/PIIDetector.hpp"

namespace orvik::test::GuardSample {

// One finding as the sample labels it: kind, UTF-16 location and length.
using Item = std::tuple<sundrelane::PIIKind, std::size_t, std::size_t>;

// One record of a labelled sample: its text without the markup and what a scan should find in it.
struct Labelled {
  std::string text;
  std::set<Item> expected;
};

// The records of tests/fixtures/guard/<fileName>: one per line, lines starting with "#" skipped. Markup:
// "[P:Anna] called" is the text "Anna called" with a personName at 0, length 4 (P person, L place, O
// organisation, A street address, E e-mail, T phone, I IP address); "\n" stands for a line break. Throws
// std::runtime_error when the file cannot be read.
std::vector<Labelled> load(std::string_view fileName);

struct Score {
  int truePositives = 0, found = 0, expected = 0;
  double precision() const { return found == 0 ? 1.0 : double(truePositives) / found; }
  double recall() const { return expected == 0 ? 1.0 : double(truePositives) / expected; }
  double f1() const {
    const double p = precision(), r = recall();
    return p + r == 0 ? 0.0 : 2 * p * r / (p + r);
  }
};

// How a detector does on a sample. A finding counts only with its exact kind and range.
struct Report {
  std::map<sundrelane::PIIKind, Score> kinds;
  int cleanRecords = 0;         // records that hold no personal data
  int findingsOnClean = 0;      // findings of any kind in those records
  std::vector<std::string> notes;  // "missed personName 'Anna' in: ..." and "unexpected ..." lines
};

Report score(const sundrelane::PIIDetector& detector, const std::vector<Labelled>& records);

// The report as text: one line per kind with precision, recall and F1, then the false findings on records
// without personal data.
std::string summary(const Report& report);

}  // namespace orvik::test::GuardSample
