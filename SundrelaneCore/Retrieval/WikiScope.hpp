#pragma once

#include <string>

namespace sundrelane {

// One Library section as offered to routing and as the scope of an update; identified by `id`. A value.
struct WikiScope {
  std::string id;
  std::string name;         // as the user sees it
  std::string description;  // what the section is for, in a sentence

  bool operator==(const WikiScope&) const = default;
};

}  // namespace sundrelane
