/*
 * Pins down what a user reads when reviewing private data before a send: findings grouped by kind,
 * masked secrets, the confirmation wording and the placement of tags in text. Each test calls free
 * functions in the Review namespace with literal input and compares the whole result, so no test
 * depends on another. Changing a displayed word or the order of groups means changing the expected
 * values here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Guard/PrivacyReview.hpp"

namespace privacy_review_tests {

using namespace sundrelane;
namespace Review = sundrelane::PrivacyReview;

PIIFinding found(PIIKind kind, std::string text) { return PIIFinding{kind, std::move(text), {}}; }

// Kinds come high severity first (declared order within one severity); each text once, in code point
// order of its canonical form; the same text under two kinds is in both groups.
TEST(PrivacyReview, GroupsFindingsByKindMostSevereFirst) {
  const std::vector<PIIFinding> findings = {
      found(PIIKind::placeName, "Lyon"),         found(PIIKind::email, "b@x.org"),
      found(PIIKind::email, "a@x.org"),          found(PIIKind::email, "b@x.org"),
      found(PIIKind::email, "b@x.org"),          found(PIIKind::secret, "hunter2hunter2"),
      found(PIIKind::personName, "Ana"),         found(PIIKind::personName, "ana"),
      found(PIIKind::listedTerm, "Lyon"),        found(PIIKind::personName, "\u00c9mile"),
      found(PIIKind::personName, "E\u0301mile"),
  };
  // "É" sorts after "ana" because its composed form starts at U+00C9, above "a" at U+0061; sorting
  // by the decomposed form, which starts with "E", would put it before. The two spellings share
  // that form yet both stay, since they are different strings.
  const std::vector<Review::Group> expected = {
      {PIIKind::secret, {"hunter2hunter2"}},
      {PIIKind::listedTerm, {"Lyon"}},
      {PIIKind::email, {"a@x.org", "b@x.org"}},
      {PIIKind::personName, {"Ana", "ana", "E\u0301mile", "\u00c9mile"}},
      {PIIKind::placeName, {"Lyon"}},
  };
  EXPECT_EQ(Review::grouped(findings), expected);
  EXPECT_EQ(Review::header(expected[2]), "2 × " + std::string(displayName(PIIKind::email)));
  EXPECT_TRUE(Review::grouped({}).empty());
}

TEST(PrivacyReview, ShowsASecretOnlyByItsEnds) {
  struct Case {
    PIIKind kind;
    std::string text;
    std::string shown;
  };
  // Up to eight characters are masked whole; from nine on, the first four and last two show. The
  // mask has eight bullets at any length, so it does not give the length away. The Cyrillic case
  // shows that characters are counted, not bytes.
  const Case cases[] = {
      {PIIKind::secret, "abcde", "••••••••"},
      {PIIKind::secret, "abcdefgh", "••••••••"},
      {PIIKind::secret, "abcdefghi", "abcd••••••••hi"},
      {PIIKind::secret, std::string(38, 'x') + "yz", "xxxx••••••••yz"},
      {PIIKind::secret, "ключ-секрет-42", "ключ••••••••42"},
      {PIIKind::email, "ana@example.org", "ana@example.org"},
      {PIIKind::phone, "12", "12"},
  };
  for (const Case& c : cases) EXPECT_EQ(Review::shownForm(c.text, c.kind), c.shown) << c.text;
}

// "Never flag this" only where the never-hide list can take the finding back.
TEST(PrivacyReview, OffersNeverFlagOnlyForKindsTheListCanSuppress) {
  for (const PIIKind kind : allPIIKinds) {
    const bool expected = kind == PIIKind::personName || kind == PIIKind::listedTerm || kind == PIIKind::placeName ||
                          kind == PIIKind::organization;
    EXPECT_EQ(Review::offersNeverFlag(kind), expected) << rawValue(kind);
  }
}

TEST(PrivacyReview, WordsTheSecondConfirmation) {
  const std::string names = Review::namesLine({"OpenRouter", "the AI company whose model you chose"});
  EXPECT_EQ(names, "OpenRouter, then the AI company whose model you chose");
  EXPECT_EQ(Review::confirmTitle("OpenAI"), "Send to OpenAI as written?");
  EXPECT_EQ(Review::confirmButton("OpenAI"), "Send to OpenAI as written");
  EXPECT_EQ(Review::confirmMessage(0, "OpenAI"), "Nothing was found to hide.");
  EXPECT_EQ(Review::confirmMessage(1, "OpenAI"), "1 item that Orvik would have hidden will be readable by OpenAI.");
  EXPECT_EQ(Review::confirmMessage(3, names),
            "3 items that Orvik would have hidden will be readable by OpenRouter, then the AI company whose model "
            "you chose.");
}

TEST(PrivacyReview, FindsEveryRunOfTheTagShape) {
  struct Case {
    std::string_view text;
    std::vector<Review::TagRange> expected;
  };
  // Each range is a start and a length: "Write to " takes 9 characters, so the tag starts at 9 and
  // is 9 long.
  const Case cases[] = {
      {"Write to [EMAIL_1] now", {{9, 9}}},
      {"[PERSON_NAME_12][PHONE_3]", {{0, 16}, {16, 9}}},
      {"[A_0]", {{0, 5}}},
      {"[email_1] [_EMAIL_1] [EMAIL_] [EMAIL1] [E1_2] [EMAIL_1", {}},
      {"[[EMAIL_2]]", {{1, 9}}},
      {"[EMAIL_1x] [EMAIL_2]", {{11, 9}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Review::tagRanges(c.text), c.expected) << c.text;
  const std::u16string wide = u"é [EMAIL_1]";
  // Offsets count units of the string passed in: "é" is one UTF-16 unit, so the tag starts at 2,
  // where UTF-8 bytes would give 3.
  EXPECT_EQ(Review::tagRanges(std::u16string_view(wide)), (std::vector<Review::TagRange>{{2, 9}}));
}

}  // namespace privacy_review_tests
