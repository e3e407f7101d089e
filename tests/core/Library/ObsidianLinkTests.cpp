/*
 * Checks the link that opens a note in Obsidian: which paths get one and how they are written into
 * it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Library/ObsidianLink.hpp"

namespace obsidian_link_tests {

using namespace sundrelane;

namespace {

TEST(ObsidianLink, BuildsOpenLinksForAbsolutePathsOnly) {
  struct Case {
    std::string path;
    std::optional<std::string> url;
  };
  // Characters that would end or split the path value are percent-encoded, % among them, so "/a?b"
  // becomes "/a%3Fb"; slashes and letters such as é or 日 stay as written. A relative path, an
  // empty one or one that is not UTF-8 gives no link.
  const std::vector<Case> cases = {
      {"/home/me/Library/plan.md", "obsidian://open?path=/home/me/Library/plan.md"},
      {"/My Notes/a b.md", "obsidian://open?path=/My%20Notes/a%20b.md"},
      {"/café/日本/x_y-z~.md", "obsidian://open?path=/café/日本/x_y-z~.md"},
      {"/a?b&c=d#e%", "obsidian://open?path=/a%3Fb%26c%3Dd%23e%25"},
      {"relative/plan.md", std::nullopt},
      {"", std::nullopt},
      {std::string("/bad\xff.md"), std::nullopt},
      {"/\u0301home/plan.md", std::nullopt},  // a slash carrying a mark is no slash
      {"/home/\u0301plan.md", "obsidian://open?path=/home/\u0301plan.md"},  // marks stay as they are
  };
  for (const Case& c : cases) EXPECT_EQ(ObsidianLink::url(c.path), c.url) << c.path;
}

TEST(ObsidianLink, NamesTheSchemeHandlerType) {
  EXPECT_EQ(ObsidianLink::bundleIdentifier, "x-scheme-handler/obsidian");
}

}  // namespace

}  // namespace obsidian_link_tests
