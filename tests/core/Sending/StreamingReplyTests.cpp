/*
 * Checks how StreamingReply gathers thinking and answer pieces, times the thinking and puts masked
 * details back as the pieces arrive. Events are fed in with made-up times, so no clock is
 * involved. The texts grow with each add, and the change it returns tells a caller which text
 * changed and from which byte.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "Guard/RedactionResult.hpp"
#include "Sending/StreamingReply.hpp"
#include "support/TestDates.hpp"

namespace streaming_reply_tests {

using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::at;

namespace {

const Date kOpened = at(1000);

// Leaves the text as it is, for the tests that are only about timing.
StreamingReply::Restore identity() {
  return [](std::string_view text) { return std::string(text); };
}

}  // namespace

TEST(StreamingReply, CountsThinkingUntilTheFirstAnswerPieceCutTowardZero) {
  StreamingReply reply(identity(), kOpened);
  // The first thinking arrives well after the opening. Three whole seconds are expected below,
  // which is right only if counting starts at the opening; from this piece to the first answer it
  // is less than three.
  reply.add(StreamEvent::thinking("Let me"), at(1000, 900));
  reply.add(StreamEvent::thinking(" see."), at(1003, 100));
  const auto first = reply.add(StreamEvent::text("Hi"), at(1003, 700));
  EXPECT_TRUE(first.firstAnswer);
  EXPECT_FALSE(reply.add(StreamEvent::text(" there"), at(1009)).firstAnswer);
  EXPECT_EQ(reply.answeredAt(), at(1003, 700));
  // The end of the stream no longer moves the time once the answer has started.
  EXPECT_EQ(reply.thinkingSeconds(at(1020)), 3);
  EXPECT_EQ(reply.reasoning(), "Let me see.");
  EXPECT_EQ(reply.answer(), "Hi there");
}

TEST(StreamingReply, CountsReasoningOnlyUntilTheEndAndNothingWithoutReasoning) {
  StreamingReply thinking(identity(), kOpened);
  thinking.add(StreamEvent::thinking("Hmm"), at(1001));
  // No answer has come, so the end passed in closes the count: a little over five seconds from the
  // opening, cut to 5.
  EXPECT_EQ(thinking.thinkingSeconds(at(1005, 200)), 5);
  EXPECT_EQ(thinking.answeredAt(), std::nullopt);

  StreamingReply plain(identity(), kOpened);
  plain.add(StreamEvent::text("Hi"), at(1002));
  // Without reasoning the result is nullopt and not zero, so the two cases can be told apart.
  EXPECT_EQ(plain.thinkingSeconds(at(1005)), std::nullopt);
}

TEST(StreamingReply, PutsMaskedDetailsBackInBothTextsAndSaysWhereEachChanged) {
  RedactionResult masks;
  masks.mapping = {{"[EMAIL_1]", "ann@example.org"}};
  StreamingReply reply([masks](std::string_view text) { return masks.restore(text); }, kOpened);
  std::string answer;
  std::string reasoning;
  // Plays the part of a view that holds its own copies and is told only where a text changed. The
  // offset may not lie beyond the copy, because everything before it is kept as it was.
  const auto apply = [&](const StreamEvent& event) {
    const auto change = reply.add(event, kOpened);
    std::string& copy = change.reasoning ? reasoning : answer;
    const std::string& whole = change.reasoning ? reply.reasoning() : reply.answer();
    ASSERT_LE(change.from, copy.size());
    StreamingReply::catchUp(copy, whole, change.from);
  };
  // The tag begins at byte 9 and is complete only with the fourth piece. Any part of it already in
  // the copy must then be replaced, so that change has to start at byte 9 or earlier and not at
  // the end of the old text.
  for (const char* piece : {"Write to [EM", "AIL", "_1", "] today"}) apply(StreamEvent::text(piece));
  for (const char* piece : {"[EMAIL_", "1] is known"}) apply(StreamEvent::thinking(piece));
  EXPECT_EQ(answer, "Write to ann@example.org today");
  EXPECT_EQ(reasoning, "ann@example.org is known");
  EXPECT_EQ(answer, reply.answer());
  EXPECT_EQ(reasoning, reply.reasoning());
}

}  // namespace streaming_reply_tests
