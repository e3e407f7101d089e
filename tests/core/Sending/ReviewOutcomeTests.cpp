/*
 * Checks what follows from the user's answer to a privacy review: the ledger entry, the change to
 * the hide list, the findings that remain and the preview of the masked text. The functions work
 * on values passed in and return new ones, so each test builds findings or a HideList, calls once
 * and compares the result. The preview test alone runs a real detector, through a PrivacyGate.
 */
#include <gtest/gtest.h>

#include "Guard/PIIDetector.hpp"
#include "Sending/ReviewOutcome.hpp"
#include "support/TestDates.hpp"

namespace review_outcome_tests {

using namespace sundrelane;

namespace {

// Each finding gets the same placeholder range, so these tests can compare kind and text but say
// nothing about positions.
PIIFinding finding(PIIKind kind, std::string text) { return PIIFinding{kind, std::move(text), {0, 1}}; }

// The list is used twice: its findNames switch sets up the detector, and the list itself supplies
// the terms.
PrivacyGate gateOver(HideList list) { return PrivacyGate(PIIDetector(list.findNames, list)); }

}  // namespace

TEST(ReviewOutcome, RecordsEachAnswerAsItsLedgerActionWithTheKindsRecipientsAndCountsOnly) {
  // Two emails and one name, so the counts by kind are 2 and 1. By check they are 2 for the
  // patterns and 1 for the name finder.
  const std::vector<PIIFinding> found = {finding(PIIKind::email, "a@example.org"),
                                         finding(PIIKind::email, "b@example.org"),
                                         finding(PIIKind::personName, "Ann Lee")};
  const struct {
    ReviewAction action;
    LedgerEntry::Action recorded;
    const char* raw;
  } cases[] = {{ReviewAction::sendHidden, LedgerEntry::Action::sentHidden, "sendHidden"},
               {ReviewAction::sendAsWritten, LedgerEntry::Action::sentAsWritten, "sendAsWritten"},
               {ReviewAction::cancel, LedgerEntry::Action::cancelled, "cancel"}};
  for (const auto& c : cases) {
    const LedgerEntry entry = ReviewOutcome::entry(orvik::test::at(5), ProviderKind::openrouter, c.action, found);
    EXPECT_EQ(entry.action, c.recorded);
    EXPECT_EQ(entry.time, orvik::test::at(5));
    // OpenRouter passes the text on, so a second recipient is recorded. The Anthropic entry
    // further down has just one.
    EXPECT_EQ(entry.recipients, (std::vector<std::string>{"OpenRouter", "the AI company whose model you chose"}));
    EXPECT_EQ(entry.countsByKind, (std::map<std::string, std::int64_t>{{"email", 2}, {"personName", 1}}));
    EXPECT_EQ(entry.countsByCheck, (std::map<std::string, std::int64_t>{{"nameFinder", 1}, {"patterns", 2}}));
    EXPECT_EQ(rawValue(c.action), c.raw);
    EXPECT_EQ(reviewActionFromRawValue(c.raw), c.action);
  }
  // Raw values match by exact case: "cancel" is read, "Cancel" is not.
  EXPECT_EQ(reviewActionFromRawValue("Cancel"), std::nullopt);
  EXPECT_EQ(ReviewOutcome::entry(orvik::test::at(5), ProviderKind::anthropic, ReviewAction::cancel, {}).recipients,
            std::vector<std::string>{"Anthropic"});
}

TEST(ReviewOutcome, NeverHidingAddsATermOnceIgnoringCaseAndKeepsTheRestOfTheList) {
  HideList list;
  list.terms = {"Acme"};
  list.neverHide = {"Paris"};
  list.findNames = false;
  // "PARIS" differs from the stored "Paris" only in case, so nothing is added and the stored
  // spelling stays.
  const HideList same = ReviewOutcome::neverHiding(list, "PARIS");
  EXPECT_EQ(same, list);
  const HideList added = ReviewOutcome::neverHiding(list, "Ann Lee");
  EXPECT_EQ(added.neverHide, (std::vector<std::string>{"Paris", "Ann Lee"}));
  EXPECT_EQ(added.terms, list.terms);
  EXPECT_FALSE(added.findNames);
}

// The term matches the name, the secret and the listed term once case is ignored, but the secret
// stays in the result. The email stays too, because its whole text is not the term.
TEST(ReviewOutcome, DropsTheTermsFindingsIgnoringCaseButNeverASecret) {
  const std::vector<PIIFinding> found = {finding(PIIKind::personName, "Ann Lee"), finding(PIIKind::secret, "ann lee"),
                                         finding(PIIKind::email, "ann@example.org"),
                                         finding(PIIKind::listedTerm, "ANN LEE")};
  EXPECT_EQ(ReviewOutcome::withoutTerm(found, "ann LEE"),
            (std::vector<PIIFinding>{finding(PIIKind::secret, "ann lee"), finding(PIIKind::email, "ann@example.org")}));
}

TEST(ReviewOutcome, PreviewsAMaskedTextWithItsTagsInByteOrder) {
  HideList list;
  list.findNames = false;
  const auto clean = ReviewOutcome::preview(gateOver(list), "Nothing to hide here.");
  EXPECT_EQ(clean.sent, "Nothing to hide here.");
  EXPECT_TRUE(clean.swaps.empty());

  std::string text;
  // Ten addresses are needed to tell byte order from number order. "[EMAIL_10]" sorts before
  // "[EMAIL_1]" because "0" is a lower byte than "]", so the tenth address comes first among the
  // swaps.
  for (int i = 1; i <= 10; ++i) text += "p" + std::to_string(i) + "@example.org ";
  const auto masked = ReviewOutcome::preview(gateOver(list), text);
  // Stops the test here if the count is wrong, since the lines below index into the swaps.
  ASSERT_EQ(masked.swaps.size(), 10u);
  EXPECT_EQ(masked.swaps[0], (ReviewOutcome::Preview::Swap{"[EMAIL_10]", "p10@example.org"}));
  EXPECT_EQ(masked.swaps[1], (ReviewOutcome::Preview::Swap{"[EMAIL_1]", "p1@example.org"}));
  EXPECT_EQ(masked.swaps[2], (ReviewOutcome::Preview::Swap{"[EMAIL_2]", "p2@example.org"}));
  EXPECT_EQ(masked.sent.find("example.org"), std::string::npos);
}

}  // namespace review_outcome_tests
