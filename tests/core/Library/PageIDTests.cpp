/*
 * Checks the rules of page locations through the public functions of PageID, mostly with tables of
 * inputs and expected results. Strict parsing, slug making and the building of new locations are
 * tested apart from plain construction and JSON decoding, which accept components that parsing
 * would refuse. Failures are observed through one helper that turns a thrown KBError into its
 * payload, so a test can check which text was reported. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Library/KBError.hpp"
#include "Library/PageID.hpp"
#include "Platform/Json.hpp"

namespace page_id_tests {

using namespace sundrelane;

namespace {

// The payload of the invalidPageID error `action` throws; fails the test when it throws nothing else.
template <class Action>
std::optional<std::string> refusal(Action action) {
  try {
    action();
  } catch (const KBError& error) {
    EXPECT_EQ(error.kind(), KBError::Case::invalidPageID);
    return error.payload();
  }
  // An action that throws nothing yields nullopt, which differs from every expected payload and so
  // fails the caller's comparison.
  return std::nullopt;
}

TEST(PageID, RefusesLocationsThatBreakARule) {
  // The limits are hit just past the edge: five components where four pass, and 81 characters in
  // one component where 80 pass. The last entry gives its length of 3, since a string built from
  // the bare literal would stop at the NUL and become the valid "a".
  const std::vector<std::string> refused = {
      "", "/a", "a/", "a//b", "a/b/c/d/e", "A", "a b", "a.md", "-a", "a-", "a/-b", "a_b", "é",
      std::string(81, 'a'), "a/" + std::string(81, 'b'), std::string("a\0b", 3),
  };
  for (const std::string& path : refused) {
    EXPECT_EQ(refusal([&] { PageID::fromPath(path); }), path) << path;
    EXPECT_FALSE(PageID::validated(path).has_value()) << path;
  }
}

TEST(PageID, AcceptsLocationsThatKeepTheRules) {
  struct Case {
    std::string path;
    std::vector<std::string> components;
  };
  const std::vector<Case> cases = {
      {"a", {"a"}},
      {"a--b", {"a--b"}},
      {"projects/garden-plan", {"projects", "garden-plan"}},
      {"a/b/c/d", {"a", "b", "c", "d"}},
      {"2026/q3", {"2026", "q3"}},
      {std::string(80, 'z'), {std::string(80, 'z')}},
  };
  for (const Case& c : cases) {
    const PageID id = PageID::fromPath(c.path);
    EXPECT_EQ(id.components, c.components) << c.path;
    EXPECT_EQ(id.path(), c.path);
    EXPECT_EQ(id.slug(), c.components.back());
  }
}

TEST(PageID, DerivesPathAndSlug) {
  EXPECT_EQ(PageID{}.path(), "");
  EXPECT_EQ(PageID{}.slug(), "");
  // Direct construction skips the rules, and path() only joins the components. The extra
  // parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ((PageID{{"..", "x"}}.path()), "../x");
}

TEST(PageID, Slugifies) {
  struct Case {
    std::string text;
    std::string slug;
  };
  // The length cases show that the cut to 80 leaves no trailing hyphen: 79 letters plus " b" would
  // give 81 characters, the cut ends on the hyphen, and 79 letters remain. With 78 letters plus "
  // bcd", the 80th character is "b", so the hyphen stays.
  const std::vector<Case> cases = {
      {"  Hello, World!  ", "hello-world"},
      {"---", ""},
      {"Über Café", "uber-cafe"},
      {"Crème Brûlée 2026", "creme-brulee-2026"},
      {"Straße", "strasse"},
      {"ÅNGSTRÖM", "angstrom"},
      {"a--b", "a-b"},
      {"Q3 Plan", "q3-plan"},
      {"Work/Projects", "work-projects"},
      {"日本語", ""},
      {"😀 party 😀", "party"},
      {"x😀y", "x-y"},
      {"İstanbul", "istanbul"},
      {"@AZ[`az{", "az-az"},  // the neighbours of the letters in ASCII are not letters
      {"Tab\tand_Under", "tab-and-under"},
      {"", ""},
      {std::string(200, 'a'), std::string(80, 'a')},
      {std::string(79, 'a') + " b", std::string(79, 'a')},
      {std::string(79, 'a') + "!!!bbb", std::string(79, 'a')},
      {std::string(78, 'a') + " bcd", std::string(78, 'a') + "-b"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageID::slugify(c.text), c.slug) << c.text;
}

TEST(PageID, MakesLocationsForNewPages) {
  struct Case {
    std::optional<std::string> folder;
    std::string title;
    std::optional<std::string> path;     // when made
    std::optional<std::string> refused;  // the payload otherwise
  };
  // An empty folder counts as no folder, but "!!" has an empty slug and is refused with the
  // payload "/x". Without a folder, the payload for "?" is the title as given.
  const std::vector<Case> cases = {
      {"Work/Projects", "Q3 Plan", "work-projects/q3-plan", std::nullopt},
      {std::nullopt, "Garden Plan", "garden-plan", std::nullopt},
      {"", "Garden Plan", "garden-plan", std::nullopt},
      {"!!", "x", std::nullopt, "/x"},
      {std::nullopt, "?", std::nullopt, "?"},
      {"Notes", "  ", std::nullopt, "  "},
  };
  for (const Case& c : cases) {
    if (c.path) {
      EXPECT_EQ(PageID::forNewPage(c.folder, c.title).path(), *c.path) << c.title;
    } else {
      EXPECT_EQ(refusal([&] { PageID::forNewPage(c.folder, c.title); }), c.refused) << c.title;
    }
  }
}

TEST(PageID, ComparesAndHashesByComponents) {
  const PageID a{{"a", "b"}};
  const PageID joined{{"a/b"}};
  EXPECT_EQ(a, PageID::fromPath("a/b"));
  EXPECT_NE(a, joined);
  // Both ids have the path "a/b", so a hash taken from the joined path would make them collide
  // here.
  EXPECT_NE(std::hash<PageID>{}(a), std::hash<PageID>{}(joined));
  const std::unordered_set<PageID> set = {a, joined, PageID::fromPath("a/b")};
  EXPECT_EQ(set.size(), 2u);
}

TEST(PageID, EncodesAsComponentsAndDecodesWithoutChecking) {
  EXPECT_EQ(nlohmann::json(PageID::fromPath("projects/garden-plan")).dump(),
            R"({"components":["projects","garden-plan"]})");
  // Unknown keys are ignored and the components are taken as they stand, so a decoded id may break
  // the rules that fromPath enforces.
  const PageID decoded = nlohmann::json::parse(R"({"components":["..","X Y"],"other":1})").get<PageID>();
  EXPECT_EQ(decoded.components, (std::vector<std::string>{"..", "X Y"}));
  EXPECT_THROW(nlohmann::json::parse(R"({"components":"a"})").get<PageID>(), JsonError);
  EXPECT_THROW(nlohmann::json::parse(R"({})").get<PageID>(), JsonError);
}

}  // namespace

}  // namespace page_id_tests
