/*
 * Checks that StreamingRestore, fed piece by piece, gives the same text as
 * RedactionResult::restore run on everything received so far. One helper cuts a reply at random
 * places and compares after every piece; one test gives it chosen edge cases, the other random
 * strings of tag fragments. The helper also keeps a copy that it updates only from changedFrom(),
 * which shows that the reported offset is early enough.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Guard/RedactionResult.hpp"
#include "Sending/StreamingRestore.hpp"

namespace streaming_restore_tests {

using namespace sundrelane;

namespace {

// "[PERSON_12]" has a longer number, so a cut can leave "[PERSON_1" waiting for its end. The value
// "Project [x]" holds brackets of its own, which must come through as plain text.
RedactionResult masked() {
  RedactionResult result;
  result.mapping = {{"[EMAIL_1]", "ann@example.org"}, {"[PERSON_12]", "Ann Lee"}, {"[TERM_2]", "Project [x]"}};
  return result;
}

// Every way of cutting `reply` into pieces of at most `longest` bytes must give, after every piece, the same
// text as restoring everything so far in one go; a copy brought up to date from changedFrom() on agrees.
void expectSameAsWhole(const std::string& reply, std::mt19937& random, std::size_t longest) {
  const RedactionResult result = masked();
  StreamingRestore streaming([&](std::string_view text) { return result.restore(text); });
  std::string copy;
  std::size_t at = 0;
  while (at < reply.size()) {
    // The length may run past the end of the reply; substr then shortens the piece, which is why
    // the position advances by the piece's real size. Extending to the end of a character can make
    // a piece up to three bytes longer than the limit.
    std::size_t length = std::uniform_int_distribution<std::size_t>(1, longest)(random);
    // Providers hand over whole characters, so a piece never ends inside one.
    while (at + length < reply.size() && (static_cast<unsigned char>(reply[at + length]) & 0xC0) == 0x80) ++length;
    const std::string piece = reply.substr(at, length);
    at += piece.size();
    ASSERT_EQ(streaming.append(piece), result.restore(reply.substr(0, at))) << "after " << at << " bytes of " << reply;
    // If the offset lay beyond the copy, resize would fill the gap with zero bytes instead of
    // cutting.
    ASSERT_LE(streaming.changedFrom(), copy.size());
    copy.resize(streaming.changedFrom());
    // Appends the new text from the cut onward, so a byte that changed before changedFrom() would
    // stay wrong in the copy and fail the next check.
    copy.append(streaming.text(), copy.size());
    ASSERT_EQ(copy, streaming.text());
  }
  EXPECT_EQ(streaming.text(), result.restore(reply));
}

}  // namespace

TEST(StreamingRestore, GivesAfterEveryPieceWhatRestoringTheWholeTextGives) {
  const std::vector<std::string> replies = {
      "Write to [EMAIL_1] today.",
      "[PERSON_12][EMAIL_1][EMAIL_1]",
      "About [TERM_2] and [EMAIL_2] (made up) and [email_1] (changed).",
      "Escapes: [literal:EMAIL_1] stays a tag, [literal:: is a marker, [literal::::x, [literal:",
      "Near misses: [EMAIL_1 ], [EMAIL_], [EMAIL_1x], [literal], [lit[EMAIL_1], [[EMAIL_1]]",
      "Unfinished at the end: [PERSON_1",
      "Unicode around tags: «[EMAIL_1]» — ünïcödé [PERSON_12]… 😀[EMAIL_1]😀",
      "",
      "no brackets at all, just text",
  };
  // A fixed seed, so a failing run can be repeated. The generator is passed by reference and moves
  // on, which gives every reply and length different cuts.
  std::mt19937 random(20261214);
  for (const std::string& reply : replies)
    for (std::size_t longest : {1u, 2u, 3u, 7u, 40u}) {
      // Adds the reply to any failure message, since a failed check inside the helper would not
      // otherwise show which call it came from.
      SCOPED_TRACE(reply);
      expectSameAsWhole(reply, random, longest);
    }
}

TEST(StreamingRestore, RandomRepliesOfTagLikeTextAgreeWithTheWholeRestore) {
  // Whole tags, halves of tags and escape parts, so that random joins also give nested, broken and
  // almost correct tags. The accented letter adds a character of two bytes.
  const std::vector<std::string> atoms = {"[", "]", "EMAIL", "_", "1", "12", "PERSON", "literal", ":", "::", " ",
                                          "x", "TERM_2", "[EMAIL_1]", "[literal:", "é"};
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string reply;
    // Zero is possible and gives an empty reply; the helper's loop then never runs and only its
    // final comparison counts.
    const int atomsInReply = std::uniform_int_distribution<int>(0, 30)(random);
    for (int i = 0; i < atomsInReply; ++i)
      reply += atoms[std::uniform_int_distribution<std::size_t>(0, atoms.size() - 1)(random)];
    SCOPED_TRACE(reply);
    expectSameAsWhole(reply, random, 5);
  }
}

}  // namespace streaming_restore_tests
