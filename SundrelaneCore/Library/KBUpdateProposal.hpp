#pragma once

#include <string>
#include <vector>

#include "Library/PageChange.hpp"

namespace sundrelane {

// Proposed Library page changes awaiting review, and the proposals that were turned down before review.
// A value.
struct KBUpdateProposal {
  std::vector<PageChange> changes;  // in proposal order
  std::vector<std::string> rejected;

  bool operator==(const KBUpdateProposal&) const = default;
};

}  // namespace sundrelane
