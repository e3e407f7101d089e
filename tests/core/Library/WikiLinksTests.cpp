#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/WikiLinks.hpp"

namespace wiki_links_tests {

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

  // A body with many links: each target still once, in the order of its first link.
  std::string many;
  std::vector<std::string> manyTargets;
  for (int i = 0; i < 40; ++i) {
    many += "[[Page " + std::to_string(i) + "]] [[page-" + std::to_string(i / 2) + "]] ";
    manyTargets.push_back("page-" + std::to_string(i));
  }
  many += "[[page-0]] [[PAGE 39]] [[page-40]]";
  manyTargets.push_back("page-40");
  EXPECT_EQ(WikiLinks::targets(many), manyTargets);
}

TEST(WikiLinks, ReadsMarkersAsWholeCharacters) {
  struct Case {
    std::string body;
    std::vector<std::string> targets;
  };
  const std::vector<Case> cases = {
      {"[[A]]\u0308", {}},  // the closing bracket carries the mark: no link
      {"[[A]]\u0308 [[B]]", {"a-b"}},
      {"[\u0301[A]]", {}},
      {"[[A]]]\u0308", {"a"}},  // the first pair of whole brackets closes
      {"[[x|\u0301y]]", {"x-y"}},
      {"[[x#\u0301y]]", {"x-y"}},
      {"[[a/\u0301b]]", {"a-b"}},
      {"[[é/b]] [[日本/Plan]]", {"b", "plan"}},
      {"[[a\r\n]]", {"a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WikiLinks::targets(c.body), c.targets) << c.body;
}

}  // namespace

}  // namespace wiki_links_tests
