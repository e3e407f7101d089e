/*
 * Checks line deltas that turn one text into another: how HistoryDiff makes them, applies them,
 * and writes and reads them as JSON. The helpers keep, drop and insert spell ops by hand, and
 * handMade adds a digest, so apply can also be tried on ops that do not fit. Tables pin exact ops
 * and refusals; the last test runs make, encoded, decoded and apply over seeded random edits and
 * damage. Two kinds of refusal stay apart: a delta that reads but does not fit gives an absent
 * result, while JSON that cannot be read or written throws.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Library/HistoryDiff.hpp"
#include "Library/LineDiff.hpp"

namespace history_diff_tests {

using namespace sundrelane;

namespace {

using Op = HistoryDiff::Op;

Op keep(std::int64_t count) { return {Op::Keep{count}}; }
Op drop(std::int64_t count) { return {Op::Delete{count}}; }
Op insert(std::vector<std::string> lines) { return {Op::Insert{std::move(lines)}}; }

// The SHA-256 of zero bytes, which is also the digest of a delta whose result is the empty text.
constexpr const char* emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// make must pass this through unchanged as the base, and the encoding test spells it out again in
// its expected JSON.
constexpr const char* stamp = "20240301T093000123";

// Line feeds go between lines, not after the last: {"a", ""} gives "a\n", while {} and {""} both
// give the empty text. Adding an empty line to a non-empty list is therefore how a test adds a
// final line feed.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n") + lines[i];
  return text;
}

// A delta with ops chosen by hand and the digest of `result`.
HistoryDiff handMade(std::vector<Op> ops, const std::string& result, std::int64_t format = 1) {
  // The digest comes from `result`, not from what the ops produce, so a case can pair fitting ops
  // with the digest of another text.
  return HistoryDiff{format, stamp, std::move(ops), HistoryDiff::hash(result)};
}

}  // namespace

TEST(HistoryDiff, HashIsLowerCaseHexSHA256OfTheUTF8Bytes) {
  EXPECT_EQ(HistoryDiff::hash(""), emptyDigest);
  EXPECT_EQ(HistoryDiff::hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two bytes go in, yet the digest is still 32 bytes written as 64 hex digits.
  EXPECT_EQ(HistoryDiff::hash("\u00E9").size(), 64u);
  EXPECT_NE(HistoryDiff::hash("\u00E9"), HistoryDiff::hash("e\u0301"));  // bytes, not canonical equivalence
}

TEST(HistoryDiff, MakesMergedOpsFromTheLineDiff) {
  // Neighbouring lines of one kind share an op, hence keep(3) and not three keep(1), and a
  // replaced run is deleted before its new lines are inserted. The empty text counts as no lines,
  // so going from "" to "a\nb" needs no drop. Going from "a" to "a\n" keeps one line and inserts
  // an empty one.
  const struct {
    const char* name;
    std::string oldText;
    std::string newText;
    std::vector<Op> ops;
  } cases[] = {
      {"equal texts: one keep", "a\nb\nc", "a\nb\nc", {keep(3)}},
      {"both empty: no ops", "", "", {}},
      {"from empty: one insert", "", "a\nb", {insert({"a", "b"})}},
      {"to empty: one delete", "a\nb", "", {drop(2)}},
      {"final line feed added", "a", "a\n", {keep(1), insert({""})}},
      {"replaced line", "a\nb\nc", "a\nB\nc", {keep(1), drop(1), insert({"B"}), keep(1)}},
      {"replaced run", "a\nb\nc\nd", "a\nX\nY\nd", {keep(1), drop(2), insert({"X", "Y"}), keep(1)}},
      {"a delete after an insert starts a new op", "x\ny", "y\nx", {drop(1), keep(1), insert({"x"})}},
  };
  for (const auto& c : cases) {
    const HistoryDiff diff = HistoryDiff::make(c.oldText, c.newText, stamp);
    EXPECT_EQ(diff.format, 1) << c.name;
    EXPECT_EQ(diff.base, stamp) << c.name;
    EXPECT_EQ(diff.ops, c.ops) << c.name;
    EXPECT_EQ(diff.sha256, HistoryDiff::hash(c.newText)) << c.name;
    EXPECT_EQ(diff.apply(c.oldText), c.newText) << c.name;
  }
}

// The texts differ by one added line, which a line diff would give as keep(2000) and a single
// insert. Expecting drop(2000) and an insert of all 2,001 lines shows that texts this long are
// replaced whole.
TEST(HistoryDiff, AboveTheLineDiffCutOffDeletesAllAndInsertsAllAndStillApplies) {
  std::vector<std::string> oldLines;
  for (int i = 0; i < 2000; ++i) oldLines.push_back("line " + std::to_string(i));
  std::vector<std::string> newLines = oldLines;
  newLines.push_back("one more");
  const std::string oldText = joinLines(oldLines);
  const std::string newText = joinLines(newLines);

  const HistoryDiff diff = HistoryDiff::make(oldText, newText, stamp);
  EXPECT_EQ(diff.ops, (std::vector<Op>{drop(2000), insert(newLines)}));
  EXPECT_EQ(diff.apply(oldText), newText);
}

TEST(HistoryDiff, ApplyRebuildsTextOrGivesAbsentForEveryMisfit) {
  // Three lines, so kept and deleted counts must use up exactly three: keep(2) leaves one over,
  // and keep(1) with drop(3) asks for four. The sum alone is not enough, since keep(-1) and
  // keep(4) also make three and are refused. In the huge case, adding INT64_MAX to a position of 1
  // would overflow a signed 64-bit number.
  const std::string base = "a\nb\nc";
  const struct {
    const char* name;
    HistoryDiff diff;
    std::optional<std::string> expected;
  } cases[] = {
      {"fitting delta", handMade({keep(1), drop(1), insert({"B"}), keep(1)}, "a\nB\nc"), "a\nB\nc"},
      {"zero counts change nothing", handMade({keep(0), keep(3), drop(0), insert({})}, base), base},
      {"format 0 is accepted", handMade({keep(3)}, base, 0), base},
      {"a later format", handMade({keep(3)}, base, 2), std::nullopt},
      {"negative keep", handMade({keep(-1), keep(4)}, base), std::nullopt},
      {"negative delete", handMade({drop(-1), keep(4)}, base), std::nullopt},
      {"keep past the end", handMade({keep(4)}, base), std::nullopt},
      {"delete past the end", handMade({keep(1), drop(3)}, base), std::nullopt},
      {"huge count", handMade({keep(1), keep(INT64_MAX)}, base), std::nullopt},
      {"base lines left over", handMade({keep(2)}, "a\nb"), std::nullopt},
      {"digest of another text", handMade({keep(3)}, "a\nb\nC"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.diff.apply(base), c.expected) << c.name;
  }

  HistoryDiff upper = handMade({keep(3)}, base);
  // std::toupper is only defined for values that fit an unsigned char, hence the inner cast.
  for (char& digit : upper.sha256) digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
  EXPECT_EQ(upper.apply(base), std::nullopt) << "the digest is compared exactly";
}

TEST(HistoryDiff, EmptyOpsOnEmptyBaseGiveTheEmptyText) {
  const HistoryDiff diff = HistoryDiff::make("", "", stamp);
  EXPECT_EQ(diff.sha256, emptyDigest);
  // No ops and no base lines fit together; against "a" the same delta leaves one line over and is
  // absent.
  EXPECT_EQ(diff.apply(""), "");
  EXPECT_EQ(diff.apply("a"), std::nullopt);
}

TEST(HistoryDiff, DeltaAppliedToAnotherTextIsAbsent) {
  const HistoryDiff diff = HistoryDiff::make("a\nb\nc", "a\nB\nc", stamp);
  // The delta is keep 1, drop 1, insert "B", keep 1, so it needs three base lines. Two lines or
  // none run out, and four lines leave one over, as does the version with a final line feed.
  // "x\nb\nc" has the right count and rebuilds "x\nB\nc", so only the digest tells it apart.
  for (const std::string other : {"a\nb", "a\nb\nc\nd", "x\nb\nc", "", "a\nb\nc\n"})
    EXPECT_EQ(diff.apply(other), std::nullopt) << other;
}

TEST(HistoryDiff, EncodesCompactlyWithKeysInFileOrder) {
  const HistoryDiff diff = HistoryDiff::make("a\nb\nc", "a\nB\nc", stamp);
  // Comparing the whole string fixes both the key order and the absence of spaces.
  EXPECT_EQ(diff.encoded(), std::string(R"({"format":1,"base":"20240301T093000123","ops":[{"k":1},{"d":1},)") +
                                R"({"i":["B"]},{"k":1}],"sha256":")" + HistoryDiff::hash("a\nB\nc") + R"("})");
  EXPECT_EQ(HistoryDiff::decoded(diff.encoded()), diff);

  // A quote, a tab, a two-byte and a four-byte character. Only the round trip is checked, so the
  // way they are escaped stays open.
  const HistoryDiff unicode = HistoryDiff::make("", "\"quoted\"\t\u00E9\U0001F600", stamp);
  EXPECT_EQ(HistoryDiff::decoded(unicode.encoded()), unicode);
}

TEST(HistoryDiff, DecodesAnyKeyOrderEscapingAndPrecedence) {
  const std::string digest = HistoryDiff::hash("x");
  // Decoding checks shape, not sense: "s" is accepted as a digest and a count of -3 is read as it
  // stands. Refusing those is left to apply, which compares the digest and the counts with a real
  // text.
  const struct {
    const char* name;
    std::string json;
    std::vector<Op> ops;
  } cases[] = {
      {"keys in another order, unknown keys ignored",
       R"({"sha256":")" + digest + R"(","ops":[{"i":["x"]}],"extra":true,"base":"b","format":1})", {insert({"x"})}},
      {"escaped text", R"({"format":1,"base":"b","ops":[{"i":["\u0078"]}],"sha256":")" + digest + R"("})",
       {insert({"x"})}},
      {"keep wins over delete", R"({"format":1,"base":"b","ops":[{"k":1,"d":2}],"sha256":"s"})", {keep(1)}},
      {"a null keep falls through", R"({"format":1,"base":"b","ops":[{"k":null,"d":2}],"sha256":"s"})",
       {drop(2)}},
      {"delete wins over insert", R"({"format":1,"base":"b","ops":[{"d":2,"i":["y"]}],"sha256":"s"})",
       {drop(2)}},
      {"negative counts are read", R"({"format":1,"base":"b","ops":[{"k":-3}],"sha256":"s"})", {keep(-3)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HistoryDiff::decoded(c.json).ops, c.ops) << c.name;
  }
}

TEST(HistoryDiff, DecodingRefusesMissingAndMistypedKeys) {
  // Numbers must not be bent to fit: 1.5 may not become 1, nor true count as 1. The largest
  // unsigned 64-bit value is refused because it would turn into -1 as a signed count.
  const char* const malformed[] = {
      "",
      "[]",
      R"({"base":"b","ops":[],"sha256":"s"})",                       // no format
      R"({"format":1,"ops":[],"sha256":"s"})",                       // no base
      R"({"format":1,"base":"b","sha256":"s"})",                     // no ops
      R"({"format":1,"base":"b","ops":[]})",                         // no sha256
      R"({"format":"1","base":"b","ops":[],"sha256":"s"})",          // format as text
      R"({"format":1.5,"base":"b","ops":[],"sha256":"s"})",          // format with a fraction
      R"({"format":1,"base":7,"ops":[],"sha256":"s"})",              // base as a number
      R"({"format":1,"base":"b","ops":{},"sha256":"s"})",            // ops as an object
      R"({"format":1,"base":"b","ops":[],"sha256":null})",           // null digest
      R"({"format":1,"base":"b","ops":[{}],"sha256":"s"})",          // op without a key
      R"({"format":1,"base":"b","ops":[{"x":1}],"sha256":"s"})",     // op with an unknown key only
      R"({"format":1,"base":"b","ops":[{"i":null}],"sha256":"s"})",  // null insert
      R"({"format":1,"base":"b","ops":[{"i":[1]}],"sha256":"s"})",   // insert of a number
      R"({"format":1,"base":"b","ops":[{"k":"1"}],"sha256":"s"})",   // count as text
      R"({"format":1,"base":"b","ops":[{"k":true}],"sha256":"s"})",  // count as a Boolean
      R"({"format":1,"base":"b","ops":[{"k":2.5}],"sha256":"s"})",   // count with a fraction
      R"({"format":1,"base":"b","ops":[{"d":18446744073709551615}],"sha256":"s"})",  // beyond 64 signed bits
      R"({"format":1,"base":"b","ops":[7],"sha256":"s"})",           // op that is no object
  };
  for (const char* json : malformed) {
    // The library's base exception type covers both text that does not parse and values of the
    // wrong type.
    EXPECT_THROW(HistoryDiff::decoded(json), nlohmann::json::exception) << json;
  }
}

TEST(HistoryDiff, EncodingRefusesTextThatIsNotUTF8) {
  // The byte 0xFF never occurs in UTF-8. make still accepts it, as it works on bytes; the refusal
  // comes only when the delta is written as JSON.
  const HistoryDiff diff = HistoryDiff::make("", "bad \xFF byte", stamp);
  EXPECT_THROW((void)diff.encoded(), nlohmann::json::exception);
}

// Random line edits: the delta, through its file form, rebuilds the new text exactly; damaged deltas never
// give a wrong text.
TEST(HistoryDiff, RandomEditsRoundTripAndDamagedDeltasNeverGiveAWrongText) {
  // The seed is fixed, and the numbers are reduced with % rather than a library distribution,
  // whose results may differ between standard libraries, so a failing round can be repeated.
  std::mt19937 random(20240301);
  // Few words over many lines give plenty of equal lines to match. Among them are an empty line,
  // leading spaces, multi-byte letters and text that needs escaping in JSON. The pick(8) calls
  // must follow the length of this list.
  const char* const words[] = {"alpha", "beta", "", "gamma", "  indented", "é ü", "-", "{\"json\":1}"};
  // `n` must be above zero, since a remainder by zero is undefined.
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> lines;
    const std::size_t count = pick(30);
    for (std::size_t i = 0; i < count; ++i) lines.push_back(words[pick(8)]);
    std::vector<std::string> edited = lines;
    const std::size_t edits = pick(6);
    for (std::size_t e = 0; e < edits; ++e) {
      // `at` may equal the size, which is a valid place to insert but not to erase or replace, so
      // those cases check it first. Some edits therefore change nothing, and both texts may end up
      // equal.
      const std::size_t at = edited.empty() ? 0 : pick(edited.size() + 1);
      switch (pick(4)) {
        case 0:
          edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), words[pick(8)]);
          break;
        case 1:
          if (at < edited.size()) edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 2:
          if (at < edited.size()) edited[at] = words[pick(8)];
          break;
        default:
          edited.push_back("");  // a final line feed
          break;
      }
    }
    const std::string oldText = joinLines(lines);
    const std::string newText = joinLines(edited);
    const HistoryDiff diff = HistoryDiff::make(oldText, newText, stamp);
    const std::string file = diff.encoded();
    ASSERT_EQ(HistoryDiff::decoded(file).apply(oldText), newText) << oldText << " -> " << newText;

    // Truncated files are not JSON any more.
    for (std::size_t cut = 0; cut < file.size(); cut += 1 + pick(7))
      ASSERT_THROW(HistoryDiff::decoded(file.substr(0, cut)), nlohmann::json::exception);

    // A changed byte may leave the file readable (inside the base stamp, say); then the result is either
    // absent or exactly the new text.
    for (int damage = 0; damage < 10; ++damage) {
      std::string damaged = file;
      // The literal has 21 characters, so an index of 21 reaches its closing null and a zero byte
      // is among the replacements. The byte put in may also equal the one it replaces.
      damaged[pick(damaged.size())] = "0123456789abc\"[]{},:-"[pick(22)];
      try {
        const auto rebuilt = HistoryDiff::decoded(damaged).apply(oldText);
        ASSERT_TRUE(!rebuilt || *rebuilt == newText) << damaged;
      } catch (const nlohmann::json::exception&) {
      }
    }

    // Changed ops never fit.
    if (!diff.ops.empty()) {
      HistoryDiff changed = diff;
      // A count that is off by one no longer uses up exactly the base lines. A changed insert
      // keeps the counts right, so there the digest has to catch it. Calling back() relies on make
      // giving no insert without lines.
      Op& op = changed.ops[pick(changed.ops.size())];
      if (auto* k = std::get_if<Op::Keep>(&op.value))
        k->count += pick(2) == 0 ? 1 : -1;
      else if (auto* d = std::get_if<Op::Delete>(&op.value))
        d->count += pick(2) == 0 ? 1 : -1;
      else
        std::get<Op::Insert>(op.value).lines.back() += "!";
      ASSERT_EQ(changed.apply(oldText), std::nullopt) << changed.encoded();

      // Without a final keep or delete, base lines are left over; without a final insert, the text
      // lacks its last lines and the digest differs.
      HistoryDiff shortened = diff;
      shortened.ops.pop_back();
      ASSERT_EQ(shortened.apply(oldText), std::nullopt) << shortened.encoded();
    }
  }
}

}  // namespace history_diff_tests
