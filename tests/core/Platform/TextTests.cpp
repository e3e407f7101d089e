/*
 * Checks the Text functions for UTF-8: conversion to and from UTF-16, offsets, scalars,
 * user-perceived characters, trimming, case, normalisation, folding and percent-encoding. Most
 * tests run a table of inputs and expected results. Ill-formed input is a common thread: functions
 * must treat broken bytes as U+FFFD, and those that build new text must return valid UTF-8, while
 * those that return views keep the original bytes. Where a table is not enough, results are
 * compared with a second way of computing them, on random bytes or with a slow search.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

#include "Platform/Text.hpp"

namespace text_tests {

using namespace sundrelane;

namespace {

// Ill-formed UTF-8 and what a lossy decoding makes of it: one U+FFFD per maximal subpart.
struct IllFormedCase {
  // C strings, so no case here can contain a zero byte.
  const char* bytes;
  const char* decoded;
};

// The count of U+FFFD depends on how far the bytes could still begin a valid sequence. F0 9F 98 is
// a good start that was cut short and gives one. ED may not be followed by A0, so ED A0 80 gives
// three, one for each byte.
const IllFormedCase illFormed[] = {
    {"\xFF", "\uFFFD"},
    {"\x80", "\uFFFD"},
    {"a\xC3", "a\uFFFD"},                                   // cut two-byte sequence
    {"\xE2\x82" "b", "\uFFFD" "b"},                          // cut three-byte sequence: one subpart
    {"\xF0\x9F\x98", "\uFFFD"},                              // cut four-byte sequence: one subpart
    {"\xF0\x9F\x98" "\xF0\x9F\x98\x80", "\uFFFD\U0001F600"},  // cut sequence before a whole one
    {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                  // encoded surrogate
    {"\xC0\xAF", "\uFFFD\uFFFD"},                            // overlong "/"
    {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},                  // overlong three-byte
    {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},        // above U+10FFFF
    {"\xF5\x80", "\uFFFD\uFFFD"},
    {"e\xCC", "e\uFFFD"},                                    // cut combining mark
    {"\xC3\xA9\xA9", "\u00E9\uFFFD"},                        // stray continuation byte
};

// Collects what forEachScalar() reports, in order, so that two walks can be compared as strings.
std::u32string scalarsOf(std::string_view text) {
  std::u32string out;
  Text::forEachScalar(text, [&](char32_t scalar) { out += scalar; });
  return out;
}

// Joining the pieces must give back the input byte for byte, which shows that a split lost,
// repeated or changed nothing.
std::string joined(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (auto piece : pieces) out += piece;
  return out;
}

}  // namespace

TEST(Text, ConvertsBetweenUTF8AndUTF16) {
  const struct {
    const char* utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"Crème", u"Cr\u00E8me"},
      {"😀", u"\xD83D\xDE00"},
      {"👍🏽", u"\xD83D\xDC4D\xD83C\xDFFD"},
      {"🇫🇷", u"\xD83C\xDDEB\xD83C\xDDF7"},
      {"日本語", u"\u65E5\u672C\u8A9E"},
      {"a\u00A0\u3000\u2028\u0085b", u"a\u00A0\u3000\u2028\u0085b"},
  };
  // Each row is checked in both directions and through ICU's string type. The length must equal
  // that of the converted string: "👍🏽" is eight bytes but four units.
  for (const auto& c : cases) {
    EXPECT_EQ(Text::toUTF16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Text::fromUTF16(c.utf16), c.utf8) << c.utf8;
    EXPECT_EQ(Text::utf16Length(c.utf8), c.utf16.size()) << c.utf8;
    EXPECT_EQ(Text::fromUnicodeString(Text::toUnicodeString(c.utf8)), c.utf8) << c.utf8;
  }
}

TEST(Text, ReplacesUnpairedSurrogatesWhenLeavingUTF16) {
  // D83D is the first half of a pair and is followed by "b" instead of a second half. It becomes
  // U+FFFD and the "b" is kept.
  EXPECT_EQ(Text::fromUTF16(std::u16string(u"a") + char16_t(0xD83D) + u"b"), "a\uFFFDb");
  EXPECT_EQ(Text::fromUTF16(std::u16string(1, char16_t(0xDE00))), "\uFFFD");
}

TEST(Text, ReadsIllFormedUTF8AsReplacementCharacters) {
  for (const auto& c : illFormed) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_FALSE(Text::isValidUTF8(c.bytes));
    EXPECT_EQ(Text::decodeUTF8Lossy(c.bytes), c.decoded);
    // The way through UTF-16 must repair text exactly as the direct decoding does; otherwise
    // offsets from one would not fit the other.
    EXPECT_EQ(Text::fromUTF16(Text::toUTF16(c.bytes)), c.decoded);
    EXPECT_EQ(Text::utf16Length(c.bytes), Text::toUTF16(c.bytes).size());
    EXPECT_EQ(scalarsOf(c.bytes), scalarsOf(c.decoded));
    // Counting works on the raw bytes, yet must agree with counting the repaired text.
    EXPECT_EQ(Text::characterCount(c.bytes), Text::characterCount(c.decoded));
    // The pieces are views of the input, so the broken bytes come back unchanged and not as
    // U+FFFD.
    EXPECT_EQ(joined(Text::characters(c.bytes)), c.bytes);
    // Functions that build text always give well-formed UTF-8.
    for (const std::string& built : {Text::lowercased(c.bytes), Text::uppercased(c.bytes), Text::nfc(c.bytes),
                                     Text::nfd(c.bytes), Text::fold(c.bytes), Text::percentEncode(c.bytes)})
      EXPECT_TRUE(Text::isValidUTF8(built)) << built;
  }
  // U+FFFD itself is valid when properly encoded, so finding it in a text does not prove that the
  // text was broken. U+10FFFF is the highest code point.
  for (const char* valid : {"", "ascii", "é😀日本", "\uFFFD", "\U0010FFFF"}) {
    EXPECT_TRUE(Text::isValidUTF8(valid)) << valid;
    EXPECT_EQ(Text::decodeUTF8Lossy(valid), valid);
  }
}

TEST(Text, FindsIllFormedUTF8AnywhereInALongerText) {
  // Long ASCII runs are checked several bytes at a time: every sequence is put at every place within
  // and across such a stride, and a well-formed one must pass wherever it stands.
  for (std::size_t before = 0; before <= 17; ++before)
    for (std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{9}}) {
      // The tail puts plain bytes after the sequence, so that a check which stops at the end of
      // the text is not the only one tried.
      const std::string ascii(before, 'a'), tail(after, 'z');
      for (const auto& c : illFormed)
        EXPECT_FALSE(Text::isValidUTF8(ascii + std::string(c.bytes) + tail))
            << testing::PrintToString(std::string(c.bytes)) << " after " << before;
      for (const char* valid : {"é", "😀", "日本", "\U0010FFFF"})
        EXPECT_TRUE(Text::isValidUTF8(ascii + valid + tail)) << valid << " after " << before;
    }
}

TEST(Text, AgreesWithIcuOnArbitraryBytes) {
  // Bytes chosen to form every kind of lead, continuation and ill-formed sequence.
  const unsigned char alphabet[] = {'a', ' ', '\r', '\n', 0x80, 0x9F, 0xA0, 0xBF, 0xC2, 0xC3, 0xCC, 0x81,
                                    0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x8F, 0x90, 0x98, 0xA9};
  // A fixed seed gives the same byte strings on each run, so a failure can be repeated.
  std::mt19937 random(20240305);
  // Both ends of the distribution are included, hence the - 1 for the last index.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<std::size_t> size(0, 24);
  // Texts of 0 to 24 bytes, empty ones included. ASSERT stops at the first bad text, and the trace
  // prints its bytes.
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (std::size_t i = size(random); i > 0; --i) bytes += static_cast<char>(alphabet[pick(random)]);
    SCOPED_TRACE(testing::PrintToString(bytes));
    const std::string decoded = Text::decodeUTF8Lossy(bytes);
    ASSERT_TRUE(Text::isValidUTF8(decoded));
    // ICU's conversion to UTF-16 and back must place the same replacement characters as
    // decodeUTF8Lossy().
    ASSERT_EQ(Text::fromUTF16(Text::toUTF16(bytes)), decoded);
    ASSERT_EQ(Text::utf16Length(bytes), Text::toUTF16(bytes).size());
    ASSERT_EQ(Text::scalarCount(bytes), Text::scalarCount(decoded));
    const auto pieces = Text::characters(bytes);
    ASSERT_EQ(joined(pieces), bytes);
    ASSERT_EQ(pieces.size(), Text::characterCount(bytes));
    ASSERT_EQ(Text::characterCount(bytes), Text::characterCount(decoded));
    // The end of the text has to map to the end in both directions, even if the last bytes are a
    // cut sequence.
    ASSERT_EQ(Text::utf16OffsetOf(bytes, bytes.size()), Text::utf16Length(bytes));
    ASSERT_EQ(Text::utf8OffsetOf(bytes, Text::utf16Length(bytes)), bytes.size());
  }
}

TEST(Text, ConvertsOffsetsBetweenUTF8AndUTF16) {
  // "a😀é": bytes a=0, 😀=1..4, é=5..6, end 7; UTF-16 a=0, 😀=1..2, é=3, end 4.
  const std::string text = "a😀é";
  // An offset inside a character goes back to its start: bytes 2, 3 and 4 all lie in the emoji and
  // give 1. An offset past the end gives the end, so 100 becomes 4.
  const std::pair<std::size_t, std::size_t> toUTF16[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1},
                                                         {5, 3}, {6, 3}, {7, 4}, {100, 4}};
  for (auto [utf8, utf16] : toUTF16) EXPECT_EQ(Text::utf16OffsetOf(text, utf8), utf16) << utf8;
  // Unit 2 is the second half of the emoji's pair and goes back to byte 1; unit 3 is é at byte 5.
  const std::pair<std::size_t, std::size_t> toUTF8[] = {{0, 0}, {1, 1}, {2, 1}, {3, 5}, {4, 7}, {99, 7}};
  for (auto [utf16, utf8] : toUTF8) EXPECT_EQ(Text::utf8OffsetOf(text, utf16), utf8) << utf16;
  EXPECT_EQ(Text::utf8OffsetOf("", 3), 0u);
  EXPECT_EQ(Text::utf16OffsetOf("", 3), 0u);
}

TEST(Text, WalksScalars) {
  EXPECT_EQ(scalarsOf("a😀\xFF" "e\u0301"), std::u32string(U"a\U0001F600\uFFFDe\u0301"));
  // Scalars are not user-perceived characters: thumb, skin tone, e and accent make four, though a
  // reader sees two.
  EXPECT_EQ(Text::scalarCount("👍🏽e\u0301"), 4u);
  EXPECT_EQ(Text::firstScalar("😀x"), U'\U0001F600');
  // An empty text gives U+0000, the same answer as a text that starts with that scalar.
  EXPECT_EQ(Text::firstScalar(""), U'\0');
  // The values stand at the edges where the encoded length changes: 7F and 80, 7FF and 800, FFFF
  // and 10000. Surrogates and values above 10FFFF cannot be encoded and are written as U+FFFD.
  const std::pair<char32_t, const char*> appended[] = {
      {U'A', "A"},        {0x7F, "\x7F"},       {0x80, "\u0080"},     {0x7FF, "\u07FF"}, {0x800, "\u0800"},
      {0xFFFF, "\uFFFF"}, {0x10000, "\U00010000"}, {0x10FFFF, "\U0010FFFF"}, {0xD800, "\uFFFD"},
      {0xDFFF, "\uFFFD"}, {0x110000, "\uFFFD"},
  };
  for (auto [scalar, utf8] : appended) {
    std::string out;
    Text::appendScalar(out, scalar);
    EXPECT_EQ(out, utf8) << static_cast<std::uint32_t>(scalar);
  }
}

TEST(Text, CountsAndSplitsUserPerceivedCharacters) {
  const struct {
    const char* text;
    // A character may span many scalars: the family joined by U+200D is one, and CR LF is one
    // while LF CR is two. Flags pair up from the left, so five regional indicators make two flags
    // and a single one left over.
    std::vector<std::string_view> characters;
  } cases[] = {
      {"", {}},
      {"abc", {"a", "b", "c"}},
      {"a\r\nb", {"a", "\r\n", "b"}},
      {"\n\r", {"\n", "\r"}},
      {"e\u0301t\u00E9", {"e\u0301", "t", "\u00E9"}},
      {"👩\u200D👩\u200D👧!", {"👩\u200D👩\u200D👧", "!"}},
      {"👍🏽👍", {"👍🏽", "👍"}},
      {"🇫🇷🇩🇪🇮", {"🇫🇷", "🇩🇪", "🇮"}},
      {"日本語", {"日", "本", "語"}},
      {"नि क्", {"नि", " ", "क्"}},  // vowel sign and virama stay with their consonant
      {"1\u20E3", {"1\u20E3"}},
  };
  // characters() and characterCount() must agree on where the breaks are.
  for (const auto& c : cases) {
    EXPECT_EQ(Text::characters(c.text), c.characters) << c.text;
    EXPECT_EQ(Text::characterCount(c.text), c.characters.size()) << c.text;
  }
}

TEST(Text, TakesWholeCharactersFromEitherEnd) {
  const struct {
    const char* text;
    // Counts whole characters. A count above the length gives the whole text, and 0 gives an empty
    // one.
    std::size_t count;
    const char* prefix;
    const char* suffix;
  } cases[] = {
      {"abc", 0, "", ""},
      {"abc", 2, "ab", "bc"},
      {"abc", 5, "abc", "abc"},
      {"", 1, "", ""},
      {"e\u0301a", 1, "e\u0301", "a"},
      {"ab\u0301c", 1, "a", "c"},
      {"abc\u0301", 2, "ab", "bc\u0301"},
      {"a\r\nb", 2, "a\r\n", "\r\nb"},
      {"x\r\n", 1, "x", "\r\n"},
      {"\r\ny", 1, "\r\n", "y"},
      {"👍🏽x👍🏽", 1, "👍🏽", "👍🏽"},
      {"🇫🇷🇩🇪", 1, "🇫🇷", "🇩🇪"},
      {"👩\u200D👩\u200D👧ab", 2, "👩\u200D👩\u200D👧a", "ab"},
      {"日本語", 2, "日本", "本語"},
  };
  // Working from the end must find the same breaks as from the start: the last character of "🇫🇷🇩🇪"
  // is a whole flag, and the suffix of "x\r\n" is the pair, not the line feed alone.
  for (const auto& c : cases) {
    EXPECT_EQ(Text::prefixCharacters(c.text, c.count), c.prefix) << c.text << " " << c.count;
    EXPECT_EQ(Text::suffixCharacters(c.text, c.count), c.suffix) << c.text << " " << c.count;
  }
}

// A search for whole characters answers as one made from the text's characters does: every match of
// the bytes kept only where it starts and ends between two characters. The texts mix plain ASCII with
// marks, joiners, flags and CR LF right beside the needles, and other text far from them.
TEST(Text, FindsWholeCharactersAsTheCharacterSplitDoes) {
  // The reference answer. It first collects the byte offsets between characters, with 0 and the
  // end included, and then accepts the first match that begins and ends on one of them.
  const auto slowFind = [](std::string_view text, std::string_view needle, std::size_t from) {
    std::set<std::size_t> boundaries = {0};
    std::size_t offset = 0;
    for (const std::string_view character : Text::characters(text)) boundaries.insert(offset += character.size());
    // Goes on from at + 1, not from the end of the match, because a refused match may overlap a
    // good one, as in "[[[".
    for (std::size_t at = text.find(needle, from); at != std::string_view::npos; at = text.find(needle, at + 1))
      if (boundaries.contains(at) && boundaries.contains(at + needle.size())) return at;
    return std::string_view::npos;
  };
  // In the second text the first "a" at byte 2 carries an accent, so no character ends at byte 3.
  // A search for "a" must pass over it and answer 10, the plain one in the next brackets.
  const char* const texts[] = {
      "see [[a]] and [[b|c]] then [[d#e]]",
      "[[a\u0301]] [[a]] \u00E9 far away",
      "x[[\u0301[[y]]\u0301]]z]]",
      "caf\u00E9 [[caf\u00E9]] and [[cafe]]\u0301",
      "\r\n[[a]]\r\n]]\r\n\r[[\n",
      "\u200D[[a]]\u200D 👩\u200D👩 [[👍🏽]] 🇫🇷[[🇫🇷]]",
      "1\u20E3[[1]]1\u20E3 | # / a|b#c/d",
      "नि[[क्]]a/b|c",
      "plain ascii with no marks at all: [[x]] | # /",
  };
  // Starts are tried at every byte up to and including the size, so also in the middle of a
  // sequence and at the very end.
  for (const char* text : texts)
    for (const std::string_view needle : {"[[", "]]", "|", "#", "/", "a", "1", "\r", "\n"})
      for (std::size_t from = 0; from <= std::string_view(text).size(); ++from)
        EXPECT_EQ(Text::findCharacters(text, needle, from), slowFind(text, needle, from))
            << text << " / " << needle << " from " << from;
}

TEST(Text, ReadsWholeNumberValuesOfSingleScalars) {
  // The value belongs to the scalar, not to its digits: the Roman numeral U+216B is 12, while the
  // two-scalar text "12" has none. One half is a number but not a whole one.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"7", 7},          {"\u0663", 3},          {"\u096A", 4},   {"\u216B", 12},     {"\u00BD", std::nullopt},
      {"a", std::nullopt}, {"1\u20E3", std::nullopt}, {"", std::nullopt}, {"12", std::nullopt},
  };
  for (const auto& [character, value] : cases) EXPECT_EQ(Text::wholeNumberValue(character), value) << character;
}

TEST(Text, ClassifiesScalars) {
  const struct {
    char32_t scalar;
    // The classes overlap and are not derived from each other. U+0301 is alphanumeric but neither
    // letter nor number, U+4E00 is both letter and number, and a tab is white space and a control
    // character. U+200B is no white space despite its name, and a value above U+10FFFF belongs to
    // no class.
    bool whitespace, newline, whitespaceOrNewline, whiteSpaceProperty, letter, number, alphanumeric,
        controlOrFormat;
  } cases[] = {
      // scalar   ws     nl     ws|nl  WS     letter number alnum  Cc|Cf
      {U' ',     true,  false, true,  true,  false, false, false, false},
      {U'\t',    true,  false, true,  true,  false, false, false, true},
      {U'\n',    false, true,  true,  true,  false, false, false, true},
      {U'\r',    false, true,  true,  true,  false, false, false, true},
      {0x0B,     false, true,  true,  true,  false, false, false, true},
      {0x85,     false, true,  true,  true,  false, false, false, true},
      {0xA0,     true,  false, true,  true,  false, false, false, false},
      {0x3000,   true,  false, true,  true,  false, false, false, false},
      {0x2009,   true,  false, true,  true,  false, false, false, false},
      {0x2028,   false, true,  true,  true,  false, false, false, false},
      {0x2029,   false, true,  true,  true,  false, false, false, false},
      {0x200B,   false, false, false, false, false, false, false, true},
      {0xFEFF,   false, false, false, false, false, false, false, true},
      {U'a',     false, false, false, false, true,  false, true,  false},
      {0xE9,     false, false, false, false, true,  false, true,  false},
      {0x0301,   false, false, false, false, false, false, true,  false},
      {0x0915,   false, false, false, false, true,  false, true,  false},
      {0x093F,   false, false, false, false, true,  false, true,  false},
      {0x65E5,   false, false, false, false, true,  false, true,  false},
      {0x4E00,   false, false, false, false, true,  true,  true,  false},
      {U'5',     false, false, false, false, false, true,  true,  false},
      {0x0663,   false, false, false, false, false, true,  true,  false},
      {0xBD,     false, false, false, false, false, true,  true,  false},
      {0x216B,   false, false, false, false, true,  true,  true,  false},
      {U'_',     false, false, false, false, false, false, false, false},
      {U'/',     false, false, false, false, false, false, false, false},
      {0x1F600,  false, false, false, false, false, false, false, false},
      {0x1F3FD,  false, false, false, false, false, false, false, false},
      {0xFFFD,   false, false, false, false, false, false, false, false},
      {0x110000, false, false, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    // Names the failing scalar in hexadecimal, since several of them cannot be seen when printed.
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c.scalar));
    EXPECT_EQ(Text::isWhitespace(c.scalar), c.whitespace);
    EXPECT_EQ(Text::isNewline(c.scalar), c.newline);
    EXPECT_EQ(Text::isWhitespaceOrNewline(c.scalar), c.whitespaceOrNewline);
    EXPECT_EQ(Text::hasWhiteSpaceProperty(c.scalar), c.whiteSpaceProperty);
    EXPECT_EQ(Text::isLetter(c.scalar), c.letter);
    EXPECT_EQ(Text::isNumber(c.scalar), c.number);
    EXPECT_EQ(Text::isAlphanumeric(c.scalar), c.alphanumeric);
    EXPECT_EQ(Text::isControlOrFormat(c.scalar), c.controlOrFormat);
  }
}

TEST(Text, TrimsWhiteSpaceAndLineBreaksByScalar) {
  const struct {
    const char* text;
    const char* whitespace;
    const char* whitespaceAndNewlines;
  } cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"  a b  ", "a b", "a b"},
      {"\t a\u00A0", "a", "a"},
      {"\u3000x\u2009", "x", "x"},
      {"\na\n", "\na\n", "a"},
      {"\r\n x \r\n", "\r\n x \r\n", "x"},
      {"\u2028a\u0085", "\u2028a\u0085", "a"},
      {" \t\n\u2029 ", "\n\u2029", ""},
      {" \u200Ba ", "\u200Ba", "\u200Ba"},
      {" e\u0301 ", "e\u0301", "e\u0301"},
      {"\u00A0😀\u00A0", "😀", "😀"},
      {" \xFF ", "\xFF", "\xFF"},
      {"a\u2000", "a", "a"},
      {" a \u00A0b\t", "a \u00A0b", "a \u00A0b"},
      // A cut-off sequence or a lone continuation byte reads as U+FFFD, which is no white space.
      {"\xE2\x80 a\xE2\x80 ", "\xE2\x80 a\xE2\x80", "\xE2\x80 a\xE2\x80"},
      {"\t\xC2", "\xC2", "\xC2"},
      {"\n\x85 ", "\n\x85", "\x85"},
      {"x\xE2\x80\x80\xE2\x80", "x\xE2\x80\x80\xE2\x80", "x\xE2\x80\x80\xE2\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::trimWhitespace(c.text), c.whitespace) << c.text;
    EXPECT_EQ(Text::trimWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines) << c.text;
    // The view is the same piece of the text itself.
    const std::string_view text = c.text;
    // Taken from one string_view so that the addresses below refer to the same text.
    const std::string_view view = Text::trimWhitespaceView(text);
    EXPECT_EQ(view, c.whitespace) << c.text;
    // Compares addresses to show that the view points into the input and not into a temporary. An
    // empty view may point anywhere, so it is let through.
    EXPECT_TRUE(view.empty() || (view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size()))
        << c.text;
  }
}

TEST(Text, MapsCaseByUnicodeDefaultsWithoutLocale) {
  // The length may change: "ß" becomes "SS" and the ligature U+FB01 becomes "FI". The mapping need
  // not be reversible either, as the ohm sign lowers to omega but stays itself in upper case. The
  // rows for "İ" keep to the default mapping, whatever language the machine is set to.
  const struct {
    const char* text;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"Hello, World 42", "hello, world 42", "HELLO, WORLD 42"},
      {"Straße", "straße", "STRASSE"},
      {"ÀÉÎõü", "àéîõü", "ÀÉÎÕÜ"},
      {"İstanbul", "i\u0307stanbul", "İSTANBUL"},
      {"ΟΔΟΣ", "οδος", "ΟΔΟΣ"},  // a final sigma takes its final form
      {"ΣΟΦΟΣ ΟΔΟΣ.", "σοφος οδος.", "ΣΟΦΟΣ ΟΔΟΣ."},
      {"Σ", "σ", "Σ"},  // a sigma alone is no word's end
      {"\uFB01", "\uFB01", "FI"},
      {"\u0149", "\u0149", "\u02BCN"},
      {"\u2126", "\u03C9", "\u2126"},
      {"abc😀日本", "abc😀日本", "ABC😀日本"},
      {"e\u0301", "e\u0301", "E\u0301"},
      {"\xFF" "A", "\uFFFD" "a", "\uFFFD" "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::lowercased(c.text), c.lower) << c.text;
    EXPECT_EQ(Text::uppercased(c.text), c.upper) << c.text;
  }
}

TEST(Text, NormalisesCanonically) {
  // Composing does not bring back every original: the ångström sign U+212B becomes U+00C5. Marks
  // on one letter are put into a fixed order, so q with dot above and dot below comes out with the
  // lower dot first in both forms.
  const struct {
    const char* text;
    const char* composed;
    const char* decomposed;
  } cases[] = {
      {"", "", ""},
      {"plain", "plain", "plain"},
      {"e\u0301", "\u00E9", "e\u0301"},
      {"\u00E9", "\u00E9", "e\u0301"},
      {"\u212B", "\u00C5", "A\u030A"},
      {"\uD55C", "\uD55C", "\u1112\u1161\u11AB"},
      {"q\u0307\u0323", "q\u0323\u0307", "q\u0323\u0307"},
      {"\xFF" "e\u0301", "\uFFFD\u00E9", "\uFFFDe\u0301"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::nfc(c.text), c.composed) << c.text;
    EXPECT_EQ(Text::nfd(c.text), c.decomposed) << c.text;
  }
}

TEST(Text, FoldsCaseAndDiacritics) {
  // Only marks that decompose from their letter are removed: "Łódź" loses the accents on ó and ź
  // but keeps its ł, and ø and æ stay too. Full-width letters change case but remain full-width.
  const std::pair<const char*, const char*> cases[] = {
      {"Crème Brûlée", "creme brulee"},
      {"ÅNGSTRÖM", "angstrom"},
      {"\u212Bngstr\u00F6m", "angstrom"},
      {"Über Café", "uber cafe"},
      {"Straße", "strasse"},
      {"STRASSE", "strasse"},
      {"Cafe\u0301", "cafe"},
      {"İstanbul", "istanbul"},
      {"\u01C4", "\u01C6"},  // a compatibility ligature keeps its form
      {"\uFB01n", "fin"},
      {"Ørsted Łódź Æon", "ørsted łodz æon"},
      {"Άλφα", "αλφα"},
      {"日本語 😀", "日本語 😀"},
      {"\uFF21\uFF22", "\uFF41\uFF42"},
      {"  Hello, World!  ", "  hello, world!  "},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(Text::fold(text), folded) << text;
  // Two spellings of one word must fold to the same text, or a search for one would miss the
  // other.
  EXPECT_EQ(Text::fold("Straße"), Text::fold("STRASSE"));
}

TEST(Text, PercentEncodesAllButAlphanumericsAndChosenASCII) {
  const struct {
    const char* text;
    // ASCII characters to leave as they are, besides alphanumerics. The last row passes the two
    // bytes of é here, which must not upset the encoding of plain text.
    const char* extra;
    const char* encoded;
  } cases[] = {
      {"", "", ""},
      {"/notes/My Page.md", "-._~/", "/notes/My%20Page.md"},
      {"a-b_c.d~e/f", "-._~/", "a-b_c.d~e/f"},
      {"a-b_c.d~e/f", "", "a%2Db%5Fc%2Ed%7Ee%2Ff"},
      {"Two Words", "", "Two%20Words"},
      {"café", "", "café"},
      {"cafe\u0301", "", "cafe\u0301"},
      {"😀", "", "%F0%9F%98%80"},
      {"日本 ½ ٣ नि", "", "日本%20½%20٣%20नि"},
      {"100%", "", "100%25"},
      {"a\u00A0b", "", "a%C2%A0b"},
      {"a?b#c&d=e", "?", "a?b%23c%26d%3De"},
      {"\xFF", "", "%EF%BF%BD"},
      {"x", "\xC3\xA9", "x"},
  };
  // Alphanumeric is meant in the Unicode sense, so é, 日 and ½ pass through, while U+00A0 is
  // encoded byte by byte as %C2%A0. A percent sign becomes %25, without which decoding could not
  // tell it from an escape.
  for (const auto& c : cases) EXPECT_EQ(Text::percentEncode(c.text, c.extra), c.encoded) << c.text;
}

TEST(Text, PercentEncodesToASCIIOnly) {
  const struct {
    const char* text;
    const char* extra;
    const char* encoded;
  } cases[] = {
      {"", "", ""},
      {"a-b/c", "-/", "a-b/c"},
      {"café", "", "caf%C3%A9"},
      {"café", "", "cafe%CC%81"},
      {"日本 ٣", "", "%E6%97%A5%E6%9C%AC%20%D9%A3"},
      {"😀", "", "%F0%9F%98%80"},
      {"\xFF", "", "%EF%BF%BD"},
  };
  // Here even letters outside ASCII are written as escapes, one for each UTF-8 byte: 日 gives
  // %E6%97%A5. An ill-formed byte is first read as U+FFFD, whose three bytes are then encoded.
  for (const auto& c : cases) EXPECT_EQ(Text::percentEncodeASCII(c.text, c.extra), c.encoded) << c.text;
}

TEST(Text, PercentDecodesOnlyWellFormedEscapesOfUTF8) {
  // An empty text decodes to an empty string, which the optional keeps apart from a failure. The
  // escapes must also form valid UTF-8 together: %C3%A9 is é, but %C3 alone is refused.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a%20b", "a b"},
      {"%e2%82%ac", "€"},
      {"%C3%A9t%C3%A9", "été"},
      {"%F0%9F%98%80", "😀"},
      {"café", "café"},
      {"100%", std::nullopt},
      {"%2", std::nullopt},
      {"%zz", std::nullopt},
      {"%%41", std::nullopt},
      {"%FF", std::nullopt},
      {"%C3", std::nullopt},
      {"\xFF", std::nullopt},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(Text::percentDecode(text), decoded) << text;
  // Encoding followed by decoding must return the text unchanged, including a percent sign that
  // was already there.
  for (const char* text : {"/a b/é😀½%", "Two Words", "e\u0301\u00A0\u3000"})
    EXPECT_EQ(Text::percentDecode(Text::percentEncode(text)), text) << text;
}

TEST(Text, KeepsCharacterBreaksApartPerThread) {
  const std::vector<std::string> texts = {"👩\u200D👩\u200D👧 e\u0301 🇫🇷", "नि क् 日本語", "a\r\nb👍🏽c"};
  // The expected counts by hand: the first text has a family, a space, an accented e, a space and
  // a flag, which makes 5. In the last one CR LF counts as one.
  const std::vector<std::size_t> counts = {5, 7, 5};
  std::vector<std::thread> threads;
  std::vector<int> failures(6, 0);
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 300; ++round) {
        // Shifts the choice by the thread number, so that neighbouring threads work on different
        // texts in the same round. If they shared the state of one break search, counts would get
        // mixed up.
        const std::size_t i = (t + static_cast<std::size_t>(round)) % texts.size();
        if (Text::characterCount(texts[i]) != counts[i]) ++failures[t];
        if (joined(Text::characters(texts[i])) != texts[i]) ++failures[t];
      }
    });
  }
  // The counters are read after the join, once no thread can still write to them.
  for (auto& thread : threads) thread.join();
  for (int failed : failures) EXPECT_EQ(failed, 0);
}

}  // namespace text_tests
