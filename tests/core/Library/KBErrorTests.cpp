/*
 * Pins the sentences that four kinds of KBError show and the rule by which two errors are equal.
 * Each factory takes a payload, and what() sets it between quotes inside the sentence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/KBError.hpp"

namespace kb_error_tests {

using namespace sundrelane;

namespace {

TEST(KBError, SaysItsSentenceWithTypographicQuotes) {
  struct Case {
    KBError error;
    std::string sentence;
  };
  // The escapes are curly quotes, so a straight quote in a message fails here.
  const std::vector<Case> cases = {
      {KBError::invalidPageID("Bad Name"), "\u201CBad Name\u201D is not a valid page location."},
      {KBError::pageNotFound("projects/plan"), "The page \u201Cprojects/plan\u201D was not found."},
      {KBError::versionNotFound("20260314T092653123"),
       "That earlier version of \u201C20260314T092653123\u201D was not found."},
      {KBError::changedSinceReview("plan"),
       "\u201Cplan\u201D changed on disk after you reviewed it, so nothing was saved. Save again to review the new "
       "version."},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.error.what(), c.sentence.c_str());
}

TEST(KBError, IsEqualByCaseAndPayload) {
  // Tests elsewhere compare a caught error with a factory's result, which rests on this equality.
  EXPECT_EQ(KBError::pageNotFound("a"), KBError(KBError::Case::pageNotFound, "a"));
  EXPECT_NE(KBError::pageNotFound("a"), KBError::pageNotFound("b"));
  EXPECT_NE(KBError::pageNotFound("a"), KBError::invalidPageID("a"));
}

}  // namespace

}  // namespace kb_error_tests
