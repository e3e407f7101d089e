/*
 * Checks the fixed list of section templates: its order, the wording and names of the starter
 * folders, and the lookup by identifier.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/KBTemplate.hpp"
#include "Library/PageID.hpp"

namespace kb_template_tests {

using namespace sundrelane;

namespace {

TEST(KBTemplate, ListsThreeTemplatesInOrder) {
  // An assertion rather than an expectation, because the lines below index up to 2.
  ASSERT_EQ(KBTemplate::all.size(), 3u);
  EXPECT_EQ(KBTemplate::all[0], KBTemplate::personal);
  EXPECT_EQ(KBTemplate::all[1], KBTemplate::research);
  EXPECT_EQ(KBTemplate::all[2], KBTemplate::business);
  EXPECT_EQ(KBTemplate::business.displayName, "Business / Team");
  EXPECT_EQ(KBTemplate::personal.summary, "Notes on your life, learning and interests.");
  EXPECT_EQ(KBTemplate::personal.folders[0],
            (KBTemplate::Folder{"topics", "Things you're learning or thinking about"}));
  EXPECT_EQ(KBTemplate::business.folders.back(), (KBTemplate::Folder{"glossary", "Terms and acronyms"}));
}

TEST(KBTemplate, FolderNamesAreValidLocations) {
  for (const KBTemplate& t : KBTemplate::all) {
    EXPECT_TRUE(t.summary.ends_with('.')) << t.id;
    for (const KBTemplate::Folder& folder : t.folders) {
      // A folder name becomes the first part of its pages' locations, so it must pass the same
      // check as they do.
      EXPECT_TRUE(PageID::validated(folder.name).has_value()) << folder.name;
      EXPECT_FALSE(folder.purpose.ends_with('.')) << folder.purpose;
    }
  }
}

TEST(KBTemplate, LooksUpExactIdentifiersOnly) {
  struct Case {
    std::string id;
    std::optional<KBTemplate> found;
  };
  // The lookup neither trims nor ignores case. A marker file that ends in a line feed must be
  // trimmed by its reader before the name gets here.
  const std::vector<Case> cases = {
      {"personal", KBTemplate::personal}, {"research", KBTemplate::research}, {"business", KBTemplate::business},
      {"Research", std::nullopt},         {" research", std::nullopt},        {"research\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KBTemplate::named(c.id), c.found) << c.id;
}

}  // namespace

}  // namespace kb_template_tests
