#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>
#include <unicode/utf8.h>

// Text helpers over UTF-8 std::string, backed by ICU.
//
// Rules shared by every function here:
// - Input is UTF-8. An ill-formed sequence reads as one U+FFFD per maximal subpart (Unicode's recommended
//   practice, which ICU and WHATWG follow), so no input makes a function fail or read out of bounds.
// - Functions that return a piece of their input (trimming, prefixes, suffixes, `characters`) return the
//   input's own bytes; functions that build new text (conversion, case, normalisation, folding, decoding)
//   always return well-formed UTF-8.
// - "Character" means a user-perceived character: an extended grapheme cluster of Unicode's default rules.
// - Pure functions, safe to call from any thread. Functions backed by ICU's string classes take texts of
//   up to INT32_MAX bytes or UTF-16 units and throw std::length_error beyond that; functions that need ICU's
//   data (break rules, normalisation) throw std::runtime_error if it cannot be loaded. Nothing else throws
//   but std::bad_alloc.
namespace sundrelane::Text {

inline constexpr char32_t replacementCharacter = 0xFFFD;

// A span of a text counted in UTF-16 code units, the unit regular-expression matches report.
// An absent span (a capture group that took no part in a match) has location `notFound` and length 0.
struct Range {
  static constexpr std::size_t notFound = std::numeric_limits<std::size_t>::max();

  std::size_t location = notFound;
  std::size_t length = 0;

  bool found() const noexcept { return location != notFound; }
  std::size_t end() const noexcept { return location + length; }

  bool operator==(const Range&) const = default;
};

// ---- Unicode scalars ----

// Decodes the scalar that starts at byte `offset` and moves `offset` past it. An ill-formed sequence gives
// U+FFFD and moves past its maximal subpart (at least one byte).
// REQUIRES: offset < text.size().
inline char32_t nextScalar(std::string_view text, std::size_t& offset) noexcept {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  auto i = static_cast<std::ptrdiff_t>(offset);
  UChar32 c;
  U8_NEXT_OR_FFFD(text.data(), i, length, c);
  offset = static_cast<std::size_t>(i);
  return static_cast<char32_t>(c);
}

// Calls `visit(char32_t scalar)` for every scalar of `text` in order.
template <typename Visit>
void forEachScalar(std::string_view text, Visit&& visit) {
  std::size_t offset = 0;
  while (offset < text.size()) visit(nextScalar(text, offset));
}

// The first scalar of `text` (of a character, say); U+0000 for empty text.
char32_t firstScalar(std::string_view text) noexcept;

std::size_t scalarCount(std::string_view text) noexcept;

// Appends the UTF-8 form of `scalar`; a surrogate code point or a value above U+10FFFF appends U+FFFD.
void appendScalar(std::string& out, char32_t scalar);

bool isValidUTF8(std::string_view text) noexcept;

// `text` with every ill-formed sequence replaced by U+FFFD (one per maximal subpart); well-formed text comes
// back unchanged. Use it where bytes from outside (files, network) become text.
std::string decodeUTF8Lossy(std::string_view text);

// ---- UTF-16 ----

std::u16string toUTF16(std::string_view text);

// An unpaired surrogate becomes U+FFFD.
std::string fromUTF16(std::u16string_view text);

// The same conversions for ICU's own string class, for callers that hand one converted text to several ICU
// calls (several regular expressions over one long text, say).
icu::UnicodeString toUnicodeString(std::string_view text);
std::string fromUnicodeString(const icu::UnicodeString& text);

// The number of UTF-16 code units of `text` (scalars above U+FFFF count two). Equals toUTF16(text).size().
std::size_t utf16Length(std::string_view text) noexcept;

// The UTF-16 offset of byte offset `utf8Offset`. An offset inside a scalar's bytes counts as the start of
// that scalar; an offset past the end counts as the end.
std::size_t utf16OffsetOf(std::string_view text, std::size_t utf8Offset) noexcept;

// The byte offset of UTF-16 offset `utf16Offset`. An offset between the two halves of a surrogate pair gives
// the start of that scalar; an offset past the end gives text.size().
std::size_t utf8OffsetOf(std::string_view text, std::size_t utf16Offset) noexcept;

// ---- Characters (grapheme clusters) ----

std::size_t characterCount(std::string_view text);

// The first `count` characters of `text` (all of it when it has fewer).
std::string prefixCharacters(std::string_view text, std::size_t count);

// The last `count` characters of `text` (all of it when it has fewer).
std::string suffixCharacters(std::string_view text, std::size_t count);

// The characters of `text` in order, as views into `text` (keep `text` alive while using them).
std::vector<std::string_view> characters(std::string_view text);

// The byte offset of the first occurrence of `needle` at or after byte `from` that begins and ends at
// character boundaries, so that it is a run of whole characters of `text`; npos when there is none.
// "..." is found in "....\u0301" at offset 0 but not in "...\u0301" (its last dot carries the accent).
std::size_t findCharacters(std::string_view text, std::string_view needle, std::size_t from = 0);

// The integer value of a character that is a single scalar with an integral numeric value ('7', '٣' and
// 'Ⅻ' give 7, 3 and 12); nothing for every other character ('½', "1" followed by a combining mark, 'a').
std::optional<std::int64_t> wholeNumberValue(std::string_view character);

// ---- Scalar properties ----
// A property of a character is the property of its first scalar: isLetter(firstScalar(c)).

// Space separators (general category Zs) and U+0009 TAB; line breaks are not white space here.
bool isWhitespace(char32_t scalar) noexcept;

// U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isNewline(char32_t scalar) noexcept;

// General categories Zs, Zl and Zp, plus U+000A to U+000D and U+0085. (TAB is not in this set.)
bool isWhitespaceOrNewline(char32_t scalar) noexcept;

// Unicode's White_Space property: spaces, TAB and every line break. The white space of a character's
// properties, as opposed to the trimming sets above.
bool hasWhiteSpaceProperty(char32_t scalar) noexcept;

// Unicode's Alphabetic property (letters of every script, also letter-like marks and letter numerals).
bool isLetter(char32_t scalar) noexcept;

// Any scalar with a numeric type: decimal digits of every script, vulgar fractions, other numerals.
bool isNumber(char32_t scalar) noexcept;

// General categories L*, M* and N*: letters, marks and numbers of every script.
bool isAlphanumeric(char32_t scalar) noexcept;

// General categories Cc and Cf: control characters (line breaks and TAB included) and format characters
// (zero-width and direction marks).
bool isControlOrFormat(char32_t scalar) noexcept;

// ---- Trimming (by scalar, at both ends) ----

std::string trimWhitespace(std::string_view text);
// The same piece of `text`, as a view into it.
std::string_view trimWhitespaceView(std::string_view text) noexcept;
std::string trimWhitespaceAndNewlines(std::string_view text);

// ---- Case, normalisation, folding ----

// Unicode's full default case mappings over the whole text, independent of any locale: 'ß' upper-cases
// to "SS", 'İ' lower-cases to "i̇", and a capital sigma at the end of a word lower-cases to 'ς' ("ΟΔΟΣ"
// gives "οδος"), elsewhere to 'σ'.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Canonical composition (NFC) and decomposition (NFD).
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);

// Case- and diacritic-insensitive folding: Unicode default case folding, then NFD, then removal of every
// non-spacing mark (Mn), then NFC. Latin text comes out lower-case without accents: "Crème Brûlée" gives
// "creme brulee", "ÅNGSTRÖM" gives "angstrom", "Straße" gives "strasse" (as does "STRASSE"). Letters that
// do not decompose ('ø', 'ł', 'æ') keep their form, lower-cased.
std::string fold(std::string_view text);

// ---- Percent encoding ----

// Keeps every scalar of the alphanumeric set above (L*, M*, N*, any script) and every ASCII character of
// `extraAllowedASCII` (non-ASCII bytes there are ignored); every other scalar becomes "%XX" per UTF-8 byte,
// with upper-case hexadecimal digits. "a b/é" with extra "/" gives "a%20b/é"; "😀" gives "%F0%9F%98%80".
std::string percentEncode(std::string_view text, std::string_view extraAllowedASCII = {});

// The same with only ASCII kept: the ASCII letters and digits and the characters of `extraAllowedASCII`;
// every other scalar, letters of other scripts included, becomes "%XX" per UTF-8 byte. "é/x" with extra
// "/" gives "%C3%A9/x". For URIs that must be ASCII throughout.
std::string percentEncodeASCII(std::string_view text, std::string_view extraAllowedASCII = {});

// Replaces every "%XX" (either letter case) by its byte. Nothing when a "%" is not followed by two
// hexadecimal digits or when the result is not well-formed UTF-8.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace sundrelane::Text
