/*
 * Measures, cuts, converts, folds and percent-encodes UTF-8 text, with short paths for ASCII and
 * ICU for the rest. Work on single scalars runs over nextScalar and forEachScalar, which read
 * ill-formed bytes as U+FFFD, so it needs no validation beforehand. Work on characters goes
 * through CharacterBreaks, which points the thread's one break iterator, the state kept here
 * between calls, at the text. Case mapping and folding pass through icu::UnicodeString, while
 * normalize stays in UTF-8 and repairs its input first. Lengths bound for ICU pass icuLength and
 * ICU status codes pass check, which turn trouble into exceptions.
 */
#include "Platform/Text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>

namespace sundrelane::Text {

namespace {

// ICU's string classes index with int32_t.
std::int32_t icuLength(std::size_t length) {
  // The limit itself, 2147483647, still passes; one more throws, where a bare cast would give ICU
  // a wrong, possibly negative length.
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("text too long for ICU");
  return static_cast<std::int32_t>(length);
}

// U_FAILURE holds for ICU's error codes but not its warnings, so a result that exactly fills a
// buffer and leaves no room for a terminator passes.
void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass the
// comparison. Empty text counts as ASCII, so callers take their short path for it.
bool isASCII(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t utf16Width(char32_t scalar) noexcept { return scalar > 0xFFFF ? 2 : 1; }

// Creating a break iterator loads and parses rule data, so each thread keeps one.
icu::BreakIterator& characterBreakIterator() {
  // If making the iterator throws, the variable stays uninitialised and the thread's next call
  // tries again. The root locale keeps the rules independent of the user's settings.
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    check(status, "character break iterator");
    return made;
  }();
  return *iterator;
}

// The thread's character break iterator, set on UTF-8 text so that boundaries are byte offsets.
// Holds the thread's iterator while alive: nothing called during its life may use another one.
class CharacterBreaks {
 public:
  explicit CharacterBreaks(std::string_view text) : iterator_(characterBreakIterator()) {
    // Called for its exception alone: the iterator reports offsets as int32_t, so a longer text
    // could not be addressed.
    icuLength(text.size());
    UErrorCode status = U_ZERO_ERROR;
    // An empty view may carry a null pointer, so ICU gets the address of a real empty string
    // instead.
    utext_openUTF8(&utf8_, text.empty() ? "" : text.data(), static_cast<std::int64_t>(text.size()), &status);
    check(status, "UTF-8 text");
    // The iterator refers to the caller's bytes and does not copy them, so the text must outlive
    // this object. It still refers to them after the destructor has run, which is why each use has
    // to start with a new setText.
    iterator_.setText(&utf8_, status);
    check(status, "character breaks");
  }
  ~CharacterBreaks() { utext_close(&utf8_); }
  CharacterBreaks(const CharacterBreaks&) = delete;
  CharacterBreaks& operator=(const CharacterBreaks&) = delete;

  icu::BreakIterator* operator->() { return &iterator_; }

 private:
  icu::BreakIterator& iterator_;
  // ICU requires a UText on the stack to start from this initialiser, because the open call
  // inspects the struct before filling it.
  UText utf8_ = UTEXT_INITIALIZER;
};

// Byte offset after the first `count` characters.
std::size_t offsetAfterCharacters(std::string_view text, std::size_t count) {
  if (count >= text.size()) return text.size();  // a character takes at least one byte
  // Between two ASCII characters there is always a boundary, except inside CR LF.
  const std::string_view head = text.substr(0, count + 1);
  // The head holds one byte more than asked for, because a combining mark after the last counted
  // letter would belong to that letter. A CR among the counted bytes may pair with an LF: for
  // "ab\r\n" and count 3 the answer is 4, not 3, so the break rules decide.
  if (isASCII(head) && head.substr(0, count).find('\r') == std::string_view::npos) return count;
  CharacterBreaks breaks(text);
  std::int32_t offset = breaks->first();
  for (std::size_t i = 0; i < count && offset != icu::BreakIterator::DONE; ++i) offset = breaks->next();
  return offset == icu::BreakIterator::DONE ? text.size() : static_cast<std::size_t>(offset);
}

// Byte offset before the last `count` characters.
std::size_t offsetBeforeLastCharacters(std::string_view text, std::size_t count) {
  if (count >= text.size()) return 0;
  // The extra byte in front shows whether the cut would fall inside a character. For "a\r\n" and
  // count 1 the tail is "\r\n"; its CR sends the search to the break rules, which step back from 3
  // to 1 and keep the pair whole. The subtraction cannot wrap, since count is below the size here.
  const std::string_view tail = text.substr(text.size() - count - 1);
  if (isASCII(tail) && tail.find('\r') == std::string_view::npos) return text.size() - count;
  CharacterBreaks breaks(text);
  std::int32_t offset = breaks->last();
  for (std::size_t i = 0; i < count && offset != icu::BreakIterator::DONE; ++i) offset = breaks->previous();
  return offset == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(offset);
}

// The scalars of `text` outside `inSet` from the first to the last, as a view into it. Only the last
// such scalar's end needs finding from the back: an ASCII byte is a scalar of its own wherever it stands
// (no ill-formed sequence takes one in), so when the last byte outside the set is ASCII the middle is
// never decoded; otherwise the rest is walked forwards, as the decoding reads it.
template <typename InSet>
std::string_view trimmed(std::string_view text, InSet inSet) noexcept {
  std::size_t offset = 0;
  std::size_t begin = text.size();
  while (offset < text.size()) {
    const std::size_t start = offset;
    if (!inSet(nextScalar(text, offset))) {
      begin = start;
      break;
    }
  }
  // Nothing lies outside the set, or the text is empty. Past this line offset is the end of the
  // first kept scalar, so it is at least 1 and the index last - 1 below stays in range.
  if (begin == text.size()) return {};
  const auto asciiAt = [&](std::size_t index) { return static_cast<unsigned char>(text[index]) < 0x80; };
  std::size_t last = text.size();
  while (last > offset && asciiAt(last - 1) && inSet(static_cast<char32_t>(text[last - 1]))) --last;
  // The scan from the back stops at offset at the latest. For " a " begin is 1 and offset 2; last
  // drops from 3 to 2, the byte before it is 'a', and the result is the one byte at 1.
  if (asciiAt(last - 1)) return text.substr(begin, last - begin);
  // The last byte not trimmed belongs to a longer sequence, as in "é " or text ending in a wide
  // space. The walk resumes after the first kept scalar and moves end on at each further scalar
  // outside the set, so inner white space stays and trailing white space falls away.
  std::size_t end = offset;
  while (offset < text.size())
    if (!inSet(nextScalar(text, offset))) end = offset;
  return text.substr(begin, end - begin);
}

// Maps the whole text with the root locale's full case mappings, so context-dependent ones apply (a
// final capital sigma lower-cases to 'ς'). ASCII text takes the byte-wise mapping, which is the same.
std::string mapCase(std::string_view text, bool lower, char (*mapASCII)(char)) {
  // Besides saving the two conversions, this path keeps the text in UTF-8 and clear of ICU's
  // length limit.
  if (isASCII(text)) {
    std::string out(text);
    for (char& c : out) c = mapASCII(c);
    return out;
  }
  icu::UnicodeString mapped = toUnicodeString(text);
  if (lower)
    mapped.toLower(icu::Locale::getRoot());
  else
    mapped.toUpper(icu::Locale::getRoot());
  return fromUnicodeString(mapped);
}

std::string normalize(const icu::Normalizer2& normalizer, std::string_view text) {
  // Declared outside the branch because text becomes a view into it and is read until the function
  // returns.
  std::string repaired;
  if (!isValidUTF8(text)) {
    repaired = decodeUTF8Lossy(text);
    text = repaired;
  }
  const icu::StringPiece piece(text.data(), icuLength(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  // Text already in the wanted form is copied out without normalising. A failed check is not
  // reported; it only leads on to the full normalisation.
  if (normalizer.isNormalizedUTF8(piece, status) && U_SUCCESS(status)) return std::string(text);
  // ICU functions do nothing when handed a status that already holds an error, so it has to be
  // cleared before the next call.
  status = U_ZERO_ERROR;
  std::string out;
  icu::StringByteSink<std::string> sink(&out, piece.length());
  normalizer.normalizeUTF8(0, piece, sink, nullptr, status);
  check(status, "normalisation");
  return out;
}

// ICU owns the instance and shares it, so callers must not delete it. The check comes before the
// dereference because the pointer is null on failure.
const icu::Normalizer2& nfcNormalizer() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  check(status, "NFC");
  return *normalizer;
}

const icu::Normalizer2& nfdNormalizer() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
  check(status, "NFD");
  return *normalizer;
}

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit, which percentDecode tests
// for.
int hexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// ---- Unicode scalars ----

char32_t firstScalar(std::string_view text) noexcept {
  std::size_t offset = 0;
  // The empty case is caught first because nextScalar requires an offset inside the text.
  return text.empty() ? U'\0' : nextScalar(text, offset);
}

std::size_t scalarCount(std::string_view text) noexcept {
  std::size_t count = 0;
  forEachScalar(text, [&](char32_t) { ++count; });
  return count;
}

// The lead byte tells the sequence length and each later byte carries six bits under 0x80. U+00E9
// takes the two-byte branch: 0xE9 >> 6 is 3, giving C3, and 0xE9 & 0x3F is 0x29, giving A9. Values
// UTF-8 cannot carry are swapped for U+FFFD first, so what is appended is well-formed.
void appendScalar(std::string& out, char32_t scalar) {
  if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) scalar = replacementCharacter;
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

bool isValidUTF8(std::string_view text) noexcept {
  const auto length = static_cast<std::ptrdiff_t>(text.size());
  std::ptrdiff_t i = 0;
  while (i < length) {
    // Every page the Library reads is checked whole, and most of it is ASCII: eight bytes at a time.
    if (length - i >= 8) {
      std::uint64_t eight = 0;
      // Copying the bytes avoids a misaligned read, as the position need not be a multiple of
      // eight. The mask tests each byte's top bit, so byte order makes no difference.
      std::memcpy(&eight, text.data() + i, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    // The macro moves i past the sequence and sets c negative when it is ill-formed. A block
    // holding any non-ASCII byte reaches this point one scalar at a time, and the eight-byte test
    // is tried again after each.
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string decodeUTF8Lossy(std::string_view text) {
  if (isValidUTF8(text)) return std::string(text);
  std::string out;
  // A single bad byte grows to the three bytes of U+FFFD, so the result can outgrow the input; the
  // reservation is a starting size, not a bound.
  out.reserve(text.size() + 8);
  forEachScalar(text, [&](char32_t scalar) { appendScalar(out, scalar); });
  return out;
}

// ---- UTF-16 ----

std::u16string toUTF16(std::string_view text) {
  if (text.empty()) return {};
  const std::int32_t length = icuLength(text.size());
  // One to three bytes give one unit, four bytes give two, and an ill-formed part of at least one
  // byte gives one U+FFFD. The buffer therefore fits, and resize later cuts it to the units
  // written.
  std::u16string out(text.size(), u'\0');  // never more UTF-16 units than UTF-8 bytes
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), length, &written, text.data(), length, replacementCharacter, nullptr, &status);
  check(status, "UTF-8 to UTF-16");
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string fromUTF16(std::u16string_view text) {
  if (text.empty()) return {};
  const std::int32_t length = icuLength(text.size());
  // A surrogate pair needs four bytes for its two units, so three per unit is the worst case, also
  // for a lone surrogate turned into U+FFFD. The product passes icuLength as well, so a text whose
  // tripled length exceeds the limit throws.
  std::string out(icuLength(text.size() * 3), '\0');  // at most three bytes per UTF-16 unit
  std::int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &written, text.data(), length,
                     replacementCharacter, nullptr, &status);
  check(status, "UTF-16 to UTF-8");
  out.resize(static_cast<std::size_t>(written));
  return out;
}

icu::UnicodeString toUnicodeString(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), icuLength(text.size())));
}

std::string fromUnicodeString(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Counts without building the UTF-16 text, so it allocates nothing and has no length limit.
std::size_t utf16Length(std::string_view text) noexcept {
  std::size_t units = 0;
  forEachScalar(text, [&](char32_t scalar) { units += utf16Width(scalar); });
  return units;
}

std::size_t utf16OffsetOf(std::string_view text, std::size_t utf8Offset) noexcept {
  const std::size_t limit = std::min(utf8Offset, text.size());
  std::size_t units = 0;
  std::size_t offset = 0;
  while (offset < limit) {
    const char32_t scalar = nextScalar(text, offset);
    // For "a😀b" and byte offset 3, 'a' gives one unit and the next scalar ends at byte 5, past the
    // limit. It is not counted, and the result is 1, where that scalar starts.
    if (offset > limit) break;  // the limit falls inside this scalar
    units += utf16Width(scalar);
  }
  return units;
}

std::size_t utf8OffsetOf(std::string_view text, std::size_t utf16Offset) noexcept {
  std::size_t units = 0;
  std::size_t offset = 0;
  while (offset < text.size() && units < utf16Offset) {
    const std::size_t start = offset;
    units += utf16Width(nextScalar(text, offset));
    // For "a😀b" and UTF-16 offset 2, the units jump from 1 to 3 over the emoji, so its starting
    // byte 1 is returned. With offset 3 the loop ends normally at byte 5.
    if (units > utf16Offset) return start;  // between the halves of a surrogate pair
  }
  return offset;
}

// ---- Characters ----

std::size_t characterCount(std::string_view text) {
  // In ASCII text only CR LF joins two bytes into one character: "a\r\nb" has four bytes and one
  // pair, hence three characters.
  if (isASCII(text)) {
    std::size_t pairs = 0;
    for (std::size_t i = 1; i < text.size(); ++i)
      if (text[i] == '\n' && text[i - 1] == '\r') ++pairs;
    return text.size() - pairs;
  }
  CharacterBreaks breaks(text);
  std::size_t count = 0;
  // Boundary 0 is not counted; each later boundary ends one character, so the number of steps to
  // DONE is the count.
  breaks->first();
  while (breaks->next() != icu::BreakIterator::DONE) ++count;
  return count;
}

std::string prefixCharacters(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, offsetAfterCharacters(text, count)));
}

std::string suffixCharacters(std::string_view text, std::size_t count) {
  return std::string(text.substr(offsetBeforeLastCharacters(text, count)));
}

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> result;
  if (text.empty()) return result;
  if (isASCII(text)) {  // every byte is a character there, but for CR LF pairs
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool pair = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
      result.push_back(text.substr(i, pair ? 2 : 1));
      // The bool adds 1 for a pair, so together with the loop's own step the LF is skipped.
      i += pair;
    }
    return result;
  }
  CharacterBreaks breaks(text);
  std::int32_t start = breaks->first();
  for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
    result.push_back(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end) - static_cast<std::size_t>(start)));
    start = end;
  }
  return result;
}

std::size_t findCharacters(std::string_view text, std::string_view needle, std::size_t from) {
  std::size_t found = text.find(needle, from);
  // An empty needle is answered by std::string_view::find alone, without a boundary check: from
  // itself, or npos when from lies past the end.
  if (found == std::string_view::npos || needle.empty()) return found;
  // Between two ASCII characters there is always a boundary, except inside CR LF; only an offset next to
  // other text asks the break rules, set up once, so a search of a long text stays linear.
  std::optional<CharacterBreaks> breaks;
  const auto isBoundary = [&](std::size_t offset) {
    if (offset == 0 || offset == text.size()) return true;
    const auto before = static_cast<unsigned char>(text[offset - 1]);
    const auto after = static_cast<unsigned char>(text[offset]);
    if (before < 0x80 && after < 0x80) return !(before == '\r' && after == '\n');
    // Set up at the first offset that needs it, and from then on it holds the thread's iterator,
    // so the search loop must not call another function that uses CharacterBreaks. Its constructor
    // has also checked the length, which makes the narrowing of offset below lossless.
    if (!breaks) breaks.emplace(text);
    return (*breaks)->isBoundary(static_cast<std::int32_t>(offset)) != 0;
  };
  // Moves on by one byte rather than by the needle's length, so overlapping matches are tried.
  // Looking for ".." in "...", with an accent on the first dot only, is one case where a rejected
  // place must not hide the next.
  for (; found != std::string_view::npos; found = text.find(needle, found + 1))
    if (isBoundary(found) && isBoundary(found + needle.size())) return found;
  return std::string_view::npos;
}

std::optional<std::int64_t> wholeNumberValue(std::string_view character) {
  if (character.empty()) return std::nullopt;
  std::size_t offset = 0;
  const char32_t scalar = nextScalar(character, offset);
  if (offset != character.size()) return std::nullopt;
  const double value = u_getNumericValue(static_cast<UChar32>(scalar));
  // ICU's marker for "no value" is itself a whole number, so it needs its own comparison. The
  // bound lies below 2^63, about 9.22e18, and keeps the cast to a 64-bit integer defined.
  if (value == U_NO_NUMERIC_VALUE || value != std::floor(value) || std::fabs(value) > 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// ---- Scalar properties ----

bool isWhitespace(char32_t scalar) noexcept {
  // TAB is named because its general category is control, not space separator; among ASCII
  // characters only the space has the latter.
  if (scalar < 0x80) return scalar == U' ' || scalar == U'\t';
  return u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

bool isNewline(char32_t scalar) noexcept {
  return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

// TAB passes here too, by way of isWhitespace, so trimWhitespaceAndNewlines removes it at both
// ends.
bool isWhitespaceOrNewline(char32_t scalar) noexcept { return isWhitespace(scalar) || isNewline(scalar); }

bool hasWhiteSpaceProperty(char32_t scalar) noexcept { return u_isUWhiteSpace(static_cast<UChar32>(scalar)); }

bool isLetter(char32_t scalar) noexcept { return u_isUAlphabetic(static_cast<UChar32>(scalar)); }

bool isNumber(char32_t scalar) noexcept {
  return u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isAlphanumeric(char32_t scalar) noexcept {
  // Tests the scalar's category against a set of bits, one per category. Among ASCII scalars only
  // letters and digits match, which percentEncoded relies on.
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isControlOrFormat(char32_t scalar) noexcept {
  return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_CC_MASK | U_GC_CF_MASK)) != 0;
}

// ---- Trimming ----

std::string_view trimWhitespaceView(std::string_view text) noexcept { return trimmed(text, isWhitespace); }

std::string trimWhitespace(std::string_view text) { return std::string(trimWhitespaceView(text)); }

std::string trimWhitespaceAndNewlines(std::string_view text) {
  return std::string(trimmed(text, isWhitespaceOrNewline));
}

// ---- Case, normalisation, folding ----

std::string lowercased(std::string_view text) {
  // ASCII capitals and small letters lie 32 apart: 'A' is 65 and 'a' is 97. The lambda captures
  // nothing, so it converts to the plain function pointer that mapCase takes.
  return mapCase(text, true, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
}

std::string uppercased(std::string_view text) {
  return mapCase(text, false, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
}

std::string nfc(std::string_view text) { return normalize(nfcNormalizer(), text); }

std::string nfd(std::string_view text) { return normalize(nfdNormalizer(), text); }

// Case folding comes before decomposition because it can itself yield marks: 'İ' folds to an 'i'
// with a combining dot, which the loop then drops.
std::string fold(std::string_view text) {
  if (isASCII(text)) return lowercased(text);
  icu::UnicodeString folded = toUnicodeString(text);
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString decomposed = nfdNormalizer().normalize(folded, status);
  check(status, "NFD");
  icu::UnicodeString bare;
  for (std::int32_t i = 0; i < decomposed.length();) {
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    // Steps by two units for scalars above U+FFFF, so the next read never starts at the second
    // half of a pair.
    i += U16_LENGTH(c);
  }
  // Decomposition also splits what holds no non-spacing mark: a Hangul syllable becomes separate
  // letters that all survive the loop, and this step joins them again.
  const icu::UnicodeString composed = nfcNormalizer().normalize(bare, status);
  check(status, "NFC");
  return fromUnicodeString(composed);
}

// ---- Percent encoding ----

namespace {

std::string percentEncoded(std::string_view text, std::string_view extraAllowedASCII, bool keepOtherScripts) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  std::string bytes;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t start = offset;
    const char32_t scalar = nextScalar(text, offset);
    // The allowed list is consulted for scalars below 0x80 only, because the cast to char would
    // otherwise cut a larger scalar down to an unrelated byte. '%' becomes "%25" unless the caller
    // lists it, and listing it makes the result ambiguous to percentDecode.
    const bool keep = scalar < 0x80 ? isAlphanumeric(scalar) ||
                                          extraAllowedASCII.find(static_cast<char>(scalar)) != std::string_view::npos
                                    : keepOtherScripts && isAlphanumeric(scalar);
    if (keep) {
      out.append(text.substr(start, offset - start));  // well-formed: U+FFFD is not alphanumeric
      continue;
    }
    bytes.clear();
    // Encodes the scalar anew instead of copying the input bytes, so an ill-formed sequence comes
    // out as "%EF%BF%BD". For 'é' the bytes are C3 and A9; 0xC3 splits into 12 and 3, which gives
    // "%C3".
    appendScalar(bytes, scalar);
    for (const char byte : bytes) {
      const auto value = static_cast<unsigned char>(byte);
      out += '%';
      out += hex[value >> 4];
      out += hex[value & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::string percentEncode(std::string_view text, std::string_view extraAllowedASCII) {
  return percentEncoded(text, extraAllowedASCII, true);
}

std::string percentEncodeASCII(std::string_view text, std::string_view extraAllowedASCII) {
  return percentEncoded(text, extraAllowedASCII, false);
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two characters after it, so "%4" at the end gives nothing, and the two reads
    // below stay in range.
    if (text.size() - i < 3) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits, and the loop's own step passes the '%': "%41" adds 4 * 16 + 1 = 65,
    // 'A', and goes on after the '1'.
    i += 2;
  }
  // Checked on the whole result because one scalar may be spread over several escapes, as in
  // "%C3%A9". Ill-formed bytes that stood unescaped in the input are refused here as well.
  if (!isValidUTF8(out)) return std::nullopt;
  return out;
}

}  // namespace sundrelane::Text
