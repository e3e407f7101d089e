#pragma once

#include <string>

namespace sundrelane::test {

// One row of a table of text-in, text-out cases.
struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

}  // namespace sundrelane::test
