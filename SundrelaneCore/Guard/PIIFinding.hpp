#pragma once

#include <string>

#include "Guard/PIIKind.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

// One detected item: its kind, the exact text found (UTF-8, as it stands in the scanned text) and where it
// stands, counted in UTF-16 code units of the scanned text.
struct PIIFinding {
  PIIKind kind = PIIKind::secret;
  std::string text;
  Text::Range range;

  bool operator==(const PIIFinding&) const = default;
};

}  // namespace sundrelane
