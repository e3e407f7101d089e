#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/WikiLinks.hpp"

using namespace sundrelane;

namespace {

TEST(WikiLinks, FindsTargetSlugsOnceInOrder) {
  struct Case {
    std::string body;
    std::vector<std::string> targets;
  };
  const std::vector<Case> cases = {
      {"[[A]] [[a]] [[x/A|y]]", {"a"}},
      {"[[Notes#Top]]", {"notes"}},
      {"[[open", {}},
      {"[[a [[b]]", {"a-b"}},
      {"see [[projects/Garden Plan#Costs|the plan]] and [[Budget]]", {"garden-plan", "budget"}},
      {"[[b]] then [[a]] then [[b]]", {"b", "a"}},
      {"[[]] [[|label]] [[#heading]] [[!!]]", {}},
      {"[[a/b/]]", {"b"}},
      {"[[x|y|z]]", {"x"}},
      {"[[x#y|z]]", {"x"}},
      {"[[a]]]] [[[b]]", {"a", "b"}},
      {"no links here", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WikiLinks::targets(c.body), c.targets) << c.body;
}

}  // namespace
