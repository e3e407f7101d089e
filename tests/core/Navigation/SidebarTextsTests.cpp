/*
 * Pins the exact wording the sidebar shows for files it leaves out and for its add-section row, so
 * a change of text has to be made here as well.
 */
#include <gtest/gtest.h>

#include "Navigation/SidebarTexts.hpp"

namespace sidebar_texts_tests {

using namespace sundrelane::SidebarTexts;

namespace {

TEST(SidebarTexts, CountsTheFilesLeftOutInTheSingularAndThePlural) {
  struct Case {
    std::size_t count;
    const char* title;
  };
  // 1 takes the singular, 2 already the plural, and 12 checks a number of more than one digit.
  const Case cases[] = {{1, "1 file not shown"}, {2, "2 files not shown"}, {12, "12 files not shown"}};
  for (const auto& c : cases) EXPECT_EQ(filesNotShownTitle(c.count), c.title);
}

TEST(SidebarTexts, NamesTheFirstFileLeftOutAsTheExample) {
  EXPECT_EQ(filesNotShownDetail("My Notes.md"),
            "Folder and file names in your Library must use lowercase letters, numbers and dashes. For example "
            "\u201cMy Notes.md\u201d. Your files are safe; rename them in the file manager to show them.");
}

TEST(SidebarTexts, TheAddRowInvitesTheFirstSectionOnlyWhileThereIsNone) {
  EXPECT_EQ(addSectionTitle(false), "Add your first section");
  EXPECT_EQ(addSectionTitle(true), "Add a section");
}

}  // namespace

}  // namespace sidebar_texts_tests
