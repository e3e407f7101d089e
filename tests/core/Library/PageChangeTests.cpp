/*
 * Checks a proposed page edit and the size limits around it. Editing yields a changed proposal
 * with a new body and a fresh diff, or nothing when the body is blank or too long; the limits
 * shrink to a smaller set after a prompt proved too long.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Library/KBUpdateLimits.hpp"
#include "Library/PageChange.hpp"
#include "core/Library/LibraryTestSupport.hpp"

namespace page_change_tests {

using namespace sundrelane;
using orvik::test::library::pageOf;

namespace {

TEST(PageChange, EditingReplacesTheBodyAndRedoesTheDiff) {
  // No earlier page, which is what makes the change new and the first diff below consist of added
  // lines alone.
  PageChange change{PageID::fromPath("notes/plan"), std::nullopt, pageOf("Plan", "old"), "why", {}, {"w"}, "src", true};
  EXPECT_TRUE(change.isNew());
  EXPECT_EQ(change.id(), PageID::fromPath("notes/plan"));
  EXPECT_FALSE(change.edited);

  const std::optional<PageChange> edited = change.editing("one\ntwo");
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->after.body, "one\ntwo");
  EXPECT_EQ(edited->after.title, "Plan");
  EXPECT_TRUE(edited->edited);
  const std::vector<DiffLine> allAdded = {{DiffLine::Kind::added, "one"}, {DiffLine::Kind::added, "two"}};
  EXPECT_EQ(edited->diff, allAdded);
  EXPECT_EQ(edited->warnings, change.warnings);
  EXPECT_TRUE(edited->needsAttention);

  // The diff runs from the page before the change, not from the proposed body it replaces: "old"
  // shows up in neither diff.
  change.before = pageOf("Plan", "one");
  const std::vector<DiffLine> oneAdded = {{DiffLine::Kind::same, "one"}, {DiffLine::Kind::added, "two"}};
  EXPECT_EQ(change.editing("one\ntwo")->diff, oneAdded);
}

TEST(PageChange, EditingRefusesBlankAndOverlongBodies) {
  const PageChange change{PageID::fromPath("plan"), std::nullopt, pageOf("Plan", "old"), "", {}, {}, {}, false};
  EXPECT_FALSE(change.editing("   \n"));
  EXPECT_TRUE(change.editing(std::string(40000, 'a')));
  EXPECT_FALSE(change.editing(std::string(40001, 'a')));
  KBUpdateLimits limits;
  limits.maxBodyCharacters = 3;
  // 2 + 3 + 4 = 9 bytes against a limit of 3, so a byte count would refuse this body.
  EXPECT_TRUE(change.editing("é€😀", limits));  // three characters, many bytes
  EXPECT_FALSE(change.editing("abcd", limits));
}

TEST(KBUpdateLimits, DefaultsAndTheSmallerLimitsForALongPrompt) {
  const KBUpdateLimits limits;
  EXPECT_EQ(limits.maxEdits, 8u);
  EXPECT_EQ(limits.maxBodyCharacters, 40000u);
  EXPECT_EQ(limits.maxPagesShown, 5u);
  EXPECT_EQ(limits.maxPageCharactersShown, 8000u);
  EXPECT_EQ(limits.maxTotalPageCharacters, 20000u);
  EXPECT_EQ(limits.maxAppendCharacters, 8000u);
  EXPECT_EQ(limits.maxAttachmentCharacters, 20000u);
  EXPECT_EQ(limits.maxConversationCharacters, 24000u);
  EXPECT_FALSE(limits.allowRewrite);
  EXPECT_EQ(limits.shrinkWarningFraction, 0.5);

  KBUpdateLimits expected = limits;
  expected.maxPagesShown = 2;
  expected.maxPageCharactersShown = 3000;
  expected.maxTotalPageCharacters = 6000;
  expected.maxAttachmentCharacters = 6000;
  expected.maxConversationCharacters = 8000;
  EXPECT_EQ(limits.fittedAfterPromptTooLong(), expected);

  // Limits already below the smaller set stay: 1 page is kept rather than raised to 2, and 100
  // characters rather than 8000.
  KBUpdateLimits small = limits;
  small.maxPagesShown = 1;
  small.maxConversationCharacters = 100;
  EXPECT_EQ(small.fittedAfterPromptTooLong().maxPagesShown, 1u);
  EXPECT_EQ(small.fittedAfterPromptTooLong().maxConversationCharacters, 100u);
}

}  // namespace

}  // namespace page_change_tests
