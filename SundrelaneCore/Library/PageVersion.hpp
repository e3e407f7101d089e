#pragma once

#include <string>

#include "Platform/Dates.hpp"

namespace sundrelane {

// One stored version of a page, as the page history lists it. A value.
struct PageVersion {
  // The version's history stamp, "yyyyMMdd'T'HHmmssSSS" in UTC, with any "-<counter>" that keeps stamps
  // rising (‘20260314T092653123’, ‘20260314T092653123-2’). Names the version's file; never trusted as a
  // path before the history has checked it.
  std::string id;
  // The time read back from the stamp's first 18 characters (so a counter adds nothing to it).
  Date date{};

  bool operator==(const PageVersion&) const = default;
};

}  // namespace sundrelane
