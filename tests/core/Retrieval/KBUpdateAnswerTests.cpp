/*
 * Covers the way from a model's raw answer to usable edits. Extraction drops reasoning spans and
 * cuts out the outermost braces; the cut is only a guess, since text that is not one valid object
 * can pass it and is then refused by the decoder. A last table covers removing a title line that
 * repeats the page's title. The checks call static functions on literal text, so they share no
 * state and need no order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Retrieval/KBUpdateEngine.hpp"

namespace kb_update_answer_tests {

using namespace sundrelane;

namespace {

using RawResponse = KBUpdateEngine::RawResponse;

// The cut looks for braces and does not parse, so two objects with words between them come back as
// one piece. A closing brace that stands before the first opening one gives no result.
TEST(ExtractJSON, CutsFromTheFirstOpeningToTheLastClosingBrace) {
  struct Case {
    const char* answer;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Sure! {\"edits\":[]} Hope that helps.", "{\"edits\":[]}"},
      {"```json\n{\"edits\":[]}\n```", "{\"edits\":[]}"},
      {"I have nothing to add.", std::nullopt},
      {"} and then {", std::nullopt},
      {"{\"a\":1} and {\"b\":2}", "{\"a\":1} and {\"b\":2}"},
      {"{}", "{}"},
      {"{\"edits\":[{\"append\":\"a { b\"}]} Done }", "{\"edits\":[{\"append\":\"a { b\"}]} Done }"},
      // Complete reasoning spans go before the cut, so their braces no longer spoil the answer.
      {"<think>maybe {x}?</think>{\"edits\":[]}", "{\"edits\":[]}"},
      {"<think>a {</think> <think>b }</think> {\"edits\":[]}", "{\"edits\":[]}"},
      // An unfinished span is not reasoning that can be told apart: nothing is removed.
      {"<think>a { {\"edits\":[]}", "{ {\"edits\":[]}"},
  };
  for (const Case& c : cases) EXPECT_EQ(KBUpdateEngine::extractJSON(c.answer), c.expected) << c.answer;
}

// The work of removing reasoning spans grows with the text, not with spans times text: doubling an
// answer of many spans doubles the bytes moved (removing each span from the middle of the string, moving
// the rest every time, quadruples them).
TEST(ExtractJSON, RemovesReasoningSpansInWorkLinearInTheAnswer) {
  struct Case {
    const char* name;
    std::string unit;  // repeated to fill each size
    std::string tail;  // after the repeats
  };
  const Case cases[] = {
      {"empty spans", "<think></think>", "{\"edits\":[]}"},
      {"spans with text between", "<think>{x}</think>ok ", "{\"edits\":[]}"},
      {"spans with braces, no answer", "<think>}{</think>", ""},
  };
  constexpr std::size_t base = 64 * 1024;
  for (const Case& c : cases) {
    std::vector<std::size_t> moved;
    for (const std::size_t size : {base, 2 * base, 4 * base, 8 * base}) {
      std::string answer;
      while (answer.size() < size) answer += c.unit;
      answer += c.tail;
      std::size_t bytes = 0;
      const std::string kept = KBUpdateEngine::withoutReasoning(answer, &bytes);
      EXPECT_EQ(kept.find("<think>"), std::string::npos) << c.name;
      moved.push_back(bytes);
    }
    // An answer is filled in whole units and may overshoot its size by part of one; the unit and
    // tail terms absorb that rounding.
    for (std::size_t k = 1; k < moved.size(); ++k)
      EXPECT_LE(moved[k], 2 * moved[k - 1] + 2 * c.unit.size() + c.tail.size()) << c.name << " at step " << k;
    // The doubling check alone would also accept a routine that moves each byte ten times, so the
    // largest answer is held to about one move per byte.
    EXPECT_LE(moved.back(), 8 * base + 2 * c.unit.size() + c.tail.size()) << c.name;
  }
}

// Characters are compared whole; tags are looked for in the answer as given; a number no reader looks at
// cannot spoil the answer.
TEST(ExtractJSON, ReadsCharactersWholeAndSpansAsGiven) {
  struct Case {
    const char* name;
    std::string answer;
    std::optional<std::string> expected;
  };
  // In the glued case, taking out the inner span joins the pieces around it into a new opening
  // tag. A second scan would find it and remove the edits as well, so spans must not be looked for
  // again in the result. In the accented case the mark belongs to the angle bracket, no tag is
  // seen, and the cut starts at the brace inside the span.
  const Case cases[] = {
      {"accented opening brace", "{\u0301 {\"edits\":[]}", "{\"edits\":[]}"},
      {"closing brace with a variation selector", "{\"edits\":[]} }\uFE0F", "{\"edits\":[]}"},
      {"only marked braces", "{\u0301 }\uFE0F", std::nullopt},
      {"a brace after a plain mark stays a brace", "\u0301{\"edits\":[]}", "{\"edits\":[]}"},
      {"a tag glued by a removal is no tag", "<thi<think>x</think>nk>{\"edits\":[]}</think>",
       "{\"edits\":[]}"},
      {"an accented tag is no tag", "<think>\u0301{x}</think>{\"edits\":[]}", "{x}</think>{\"edits\":[]}"},
  };
  for (const Case& c : cases) EXPECT_EQ(KBUpdateEngine::extractJSON(c.answer), c.expected) << c.name;

  struct Decoding {
    const char* name;
    const char* json;
    bool decodes;
  };
  const Decoding decodings[] = {
      {"out of range under an ignored top-level key", R"({"edits":[],"n":1e999})", true},
      {"out of range under an ignored edit key", R"({"edits":[{"path":"a","append":"x","size":-1e400}]})", true},
      {"out of range under a read key", R"({"edits":[{"path":1e999,"append":"x"}]})", false},
  };
  for (const Decoding& d : decodings) EXPECT_EQ(RawResponse::decode(d.json).has_value(), d.decodes) << d.name;
}

TEST(RawResponse, DecodesTheEditsOrFailsAsAWhole) {
  const std::optional<RawResponse> empty = RawResponse::decode("{\"edits\":[]}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->edits.empty());

  const std::optional<RawResponse> extra =
      RawResponse::decode(R"({"edits":[{"path":"a/b","append":"x","mine":true}],"other":1})");
  ASSERT_TRUE(extra);
  ASSERT_EQ(extra->edits.size(), 1u);
  // Edit takes path, title, tags, body, append and reason in that order; a key absent from the
  // JSON leaves its field empty.
  EXPECT_EQ(extra->edits[0], (RawResponse::Edit{"a/b", {}, {}, {}, "x", {}}));

  // Null counts as a missing path and the edit survives, whereas a number in the same place, as in
  // the list below, fails everything.
  const std::optional<RawResponse> nullPath = RawResponse::decode(R"({"edits":[{"path":null,"append":"x"}]})");
  ASSERT_TRUE(nullPath);
  EXPECT_FALSE(nullPath->edits[0].path);

  const std::optional<RawResponse> full = RawResponse::decode(
      R"({"edits":[{"path":"p","title":"T","tags":["a","b"],"body":"B","append":"A","reason":"R"}]})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->edits[0], (RawResponse::Edit{"p", "T", std::vector<std::string>{"a", "b"}, "B", "A", "R"}));

  // One bad edit discards its good neighbours: in the seventh text the first edit is sound, yet
  // the false reason in the second refuses the whole answer. The edits key is required and must
  // hold an array.
  const char* spoiled[] = {
      "{}",
      R"({"edits":{}})",
      R"({"edits":[1]})",
      R"({"edits":[{"path":"a","tags":"one"}]})",
      R"({"edits":[{"path":3}]})",
      R"({"edits":[{"path":"a","tags":[1]}]})",
      R"({"edits":[{"path":"a"},{"reason":false}]})",
      R"({"a":1} and {"b":2})",
      "[]",
  };
  for (const char* text : spoiled) EXPECT_FALSE(RawResponse::decode(text)) << text;
}

TEST(DroppingTitleLine, RemovesAFirstLineNamingTheTitle) {
  struct Case {
    const char* text;
    const char* title;
    const char* expected;
  };
  // Label and title are compared without regard to case or surrounding blanks, and only on the
  // first line. A match also takes the blank lines after it, even ones holding spaces, but leaves
  // the line feed that ends the remaining text.
  const Case cases[] = {
      {"Title: My Page\n\n\nFirst line", "my page", "First line"},
      {"Title: My Page\n\n\nFirst line", "Other", "Title: My Page\n\n\nFirst line"},
      {"title:My Page\nrest", "My Page", "rest"},
      {"  TITLE:   my page \t\n \nrest\n", " My Page ", "rest\n"},
      {"title: My Page", "My Page", ""},
      {"First\ntitle: My Page", "My Page", "First\ntitle: My Page"},
      {"", "x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(KBUpdateEngine::droppingTitleLine(c.text, c.title), c.expected) << c.text;
}

}  // namespace

}  // namespace kb_update_answer_tests
