#include "Feeds/PlainText.hpp"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/Text.hpp"

namespace sundrelane::PlainText {

namespace {

using icu::UnicodeString;

// An empty text with room for `capacity` units. Every replacement here is no longer than what it replaces, so
// the output of a step fits in its input's length and is never copied to grow.
UnicodeString withRoomFor(std::int32_t capacity) { return UnicodeString(capacity, UChar32(0), 0); }

// The characters that end a line for a regular expression's dot.
bool endsLine(char16_t unit) {
  return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

// Whether `text` holds `lowered` (lower-case ASCII) at `at`, letters compared as case-insensitive patterns
// compare them (by case folding, so the long s 'ſ' stands for 's').
bool holdsFolded(const UnicodeString& text, std::int32_t at, std::u16string_view lowered) {
  if (at < 0 || static_cast<std::size_t>(text.length() - at) < lowered.size()) return false;
  for (std::size_t k = 0; k < lowered.size(); ++k) {
    const char16_t unit = text.charAt(at + static_cast<std::int32_t>(k));
    if (unit != lowered[k] && static_cast<char16_t>(u_foldCase(unit, U_FOLD_CASE_DEFAULT)) != lowered[k]) return false;
  }
  return true;
}

// The first position at or after `from` where a test holds, for a series of calls whose `from` never goes
// back: an answer still ahead is reused, so each stretch of the text is looked at once over the series.
class ForwardSearch {
 public:
  template <typename Test>
  std::int32_t next(std::int32_t from, std::int32_t end, Test&& holdsAt) {
    if (valid_ && from >= from_ && from <= found_) return found_;
    std::int32_t at = from;
    while (at < end && !holdsAt(at)) ++at;
    valid_ = true;
    from_ = from;
    found_ = at;
    return at;
  }

 private:
  bool valid_ = false;
  std::int32_t from_ = 0;
  std::int32_t found_ = 0;
};

// Replaces with one space every shortest stretch that starts with `open` (followed, when `openTag`, by
// anything up to the next ">"), ends with `close`, and holds no line break between the two: the matches
// of "<script[^>]*>.*?</script>" or "<!--.*?-->", left to right. A regular expression would walk to the
// end of the line again for every opener that has no closer there; here each part of the text is read a
// bounded number of times, however the openers and closers are laid out.
UnicodeString removeOneLineSpans(const UnicodeString& text, std::u16string_view open, bool openTag,
                                 std::u16string_view close) {
  const std::int32_t length = text.length();
  const auto closeLength = static_cast<std::int32_t>(close.size());
  ForwardSearch tagEnd, closer, lineEnd;
  UnicodeString out = withRoomFor(length);
  std::int32_t copied = 0;
  std::int32_t at = 0;
  for (;;) {
    while (at < length && !(text.charAt(at) == u'<' && holdsFolded(text, at, open))) ++at;
    if (at >= length) break;
    std::int32_t body = at + static_cast<std::int32_t>(open.size());
    if (openTag) {
      const std::int32_t end = tagEnd.next(body, length, [&](std::int32_t p) { return text.charAt(p) == u'>'; });
      if (end >= length) break;  // no ">" after this opener, so none after any later one either
      body = end + 1;
    }
    const std::int32_t found = closer.next(body, length, [&](std::int32_t p) { return holdsFolded(text, p, close); });
    if (found >= length) break;  // no closer after this opener, so none after any later one either
    const std::int32_t lineBreak = lineEnd.next(body, length, [&](std::int32_t p) { return endsLine(text.charAt(p)); });
    if (found < lineBreak) {
      out.append(text, copied, at - copied);
      out.append(u' ');
      copied = at = found + closeLength;
    } else {
      ++at;
    }
  }
  out.append(text, copied, length - copied);
  return out;
}

struct Patterns {
  std::unique_ptr<icu::RegexPattern> lineBreakTags;
  std::unique_ptr<icu::RegexPattern> listItemTag;
  std::unique_ptr<icu::RegexPattern> anyTag;
  std::unique_ptr<icu::RegexPattern> numericReference;
  std::unique_ptr<icu::RegexPattern> blankRun;
  std::unique_ptr<icu::RegexPattern> spaceAroundLineFeed;
  std::unique_ptr<icu::RegexPattern> lineFeedRun;
};

std::unique_ptr<icu::RegexPattern> compile(const char16_t* pattern, std::uint32_t flags = 0) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(UnicodeString(pattern), flags, where, status));
  if (U_FAILURE(status) || !compiled) throw std::logic_error("a plain-text pattern does not compile");
  return compiled;
}

const Patterns& patterns() {
  static const Patterns compiled{
      compile(u"<br\\s*/?>|</p>|</div>|</li>|</h[1-6]>|</tr>", UREGEX_CASE_INSENSITIVE),
      compile(u"<li[^>]*>", UREGEX_CASE_INSENSITIVE),
      compile(u"<[^>]*>"),
      compile(u"&#(x[0-9a-fA-F]+|[0-9]+);"),
      compile(u"[ \\t\\u00A0]+"),
      compile(u" ?\\n ?"),
      compile(u"\\n{3,}"),
  };
  return compiled;
}

// Calls `replace(out, matcher)` for each match of `pattern` that lies within the first `searchEnd` units of
// `text`, left to right, and returns the text with the matches replaced by what it appended.
template <typename Replace>
UnicodeString replacing(const icu::RegexPattern& pattern, const UnicodeString& text, std::int32_t searchEnd,
                        Replace&& replace) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
  if (U_FAILURE(status)) throw std::runtime_error("the regular-expression library could not start a match");
  matcher->region(0, searchEnd, status);
  UnicodeString out = withRoomFor(text.length());
  std::int32_t copied = 0;
  while (U_SUCCESS(status) && matcher->find(status)) {
    const std::int32_t start = matcher->start(status);
    const std::int32_t end = matcher->end(status);
    out.append(text, copied, start - copied);
    replace(out, *matcher);
    copied = end;
  }
  // None of these patterns needs the backtracking stack; should the library still give up, the rest of the
  // text stays as it was.
  out.append(text, copied, text.length() - copied);
  return out;
}

UnicodeString replacingAll(const icu::RegexPattern& pattern, const UnicodeString& text, const UnicodeString& with) {
  return replacing(pattern, text, text.length(), [&](UnicodeString& out, const icu::RegexMatcher&) { out.append(with); });
}

// Tag patterns ("<" then anything but ">" up to a ">") are searched only up to the last ">": a "<" after it
// cannot start a match, and a regular expression would try each such "<" against the whole rest.
UnicodeString replacingTags(const icu::RegexPattern& pattern, const UnicodeString& text, const UnicodeString& with) {
  const std::int32_t lastTagEnd = text.lastIndexOf(u'>');
  if (lastTagEnd < 0) return text;
  return replacing(pattern, text, lastTagEnd + 1, [&](UnicodeString& out, const icu::RegexMatcher&) { out.append(with); });
}

UnicodeString replacingLiteral(const UnicodeString& text, std::u16string_view find, std::u16string_view with) {
  const UnicodeString needle(false, find.data(), static_cast<std::int32_t>(find.size()));
  std::int32_t found = text.indexOf(needle);
  if (found < 0) return text;
  UnicodeString out = withRoomFor(text.length());
  std::int32_t copied = 0;
  while (found >= 0) {
    out.append(text, copied, found - copied);
    out.append(with.data(), 0, static_cast<std::int32_t>(with.size()));
    copied = found + needle.length();
    found = text.indexOf(needle, copied);
  }
  out.append(text, copied, text.length() - copied);
  return out;
}

// The scalar a numeric reference's digits name ("x" and hexadecimal digits, or decimal digits), or -1 when
// they name none: more than 32 bits, a surrogate, or beyond U+10FFFF.
UChar32 referencedScalar(const UnicodeString& digits) {
  const bool hex = digits.charAt(0) == u'x';
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (std::int32_t i = hex ? 1 : 0; i < digits.length(); ++i) {
    const char16_t unit = digits.charAt(i);
    const std::uint64_t digit = unit <= u'9' ? unit - u'0' : (unit | 0x20) - u'a' + 10;
    value = value * base + digit;
    if (value > 0xFFFFFFFFu) return -1;
  }
  if (value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  return static_cast<UChar32>(value);
}

UnicodeString decodedEntities(const UnicodeString& source) {
  static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 13> named{{
      {u"&nbsp;", u" "},
      {u"&lt;", u"<"},
      {u"&gt;", u">"},
      {u"&quot;", u"\""},
      {u"&#39;", u"'"},
      {u"&apos;", u"'"},
      {u"&rsquo;", u"\u2019"},
      {u"&lsquo;", u"\u2018"},
      {u"&rdquo;", u"\u201D"},
      {u"&ldquo;", u"\u201C"},
      {u"&ndash;", u"\u2013"},
      {u"&mdash;", u"\u2014"},
      {u"&hellip;", u"\u2026"},
  }};
  UnicodeString text = source;
  for (const auto& [reference, replacement] : named) text = replacingLiteral(text, reference, replacement);
  // All references are found in the text as it stands before any is replaced, so a decoded "&" never starts
  // a new one.
  text = replacing(*patterns().numericReference, text, text.length(), [](UnicodeString& out, const icu::RegexMatcher& m) {
    UErrorCode status = U_ZERO_ERROR;
    const UChar32 scalar = referencedScalar(m.group(1, status));
    if (scalar < 0 || U_FAILURE(status))
      out.append(m.group(status));
    else
      out.append(scalar);
  });
  return replacingLiteral(text, u"&amp;", u"&");
}

}  // namespace

std::string decodeEntities(std::string_view text) {
  return Text::fromUnicodeString(decodedEntities(Text::toUnicodeString(text)));
}

std::string fromHTML(std::string_view html, std::size_t limit) {
  const Patterns& p = patterns();
  UnicodeString text = Text::toUnicodeString(html);
  for (const auto& [open, close] : {std::pair<std::u16string_view, std::u16string_view>{u"<script", u"</script>"},
                                    {u"<style", u"</style>"},
                                    {u"<head", u"</head>"}})
    text = removeOneLineSpans(text, open, true, close);
  text = removeOneLineSpans(text, u"<!--", false, u"-->");
  text = replacingAll(*p.lineBreakTags, text, UnicodeString(u"\n"));
  text = replacingTags(*p.listItemTag, text, UnicodeString(u"\u2022 "));
  text = replacingTags(*p.anyTag, text, UnicodeString());
  text = decodedEntities(text);
  text = replacingAll(*p.blankRun, text, UnicodeString(u" "));
  text = replacingAll(*p.spaceAroundLineFeed, text, UnicodeString(u"\n"));
  text = replacingAll(*p.lineFeedRun, text, UnicodeString(u"\n\n"));

  std::string plain = Text::trimWhitespaceAndNewlines(Text::fromUnicodeString(text));
  if (plain.size() <= limit) return plain;
  const std::string head = Text::prefixCharacters(plain, limit);
  if (head.size() == plain.size()) return plain;
  return Text::trimWhitespaceAndNewlines(head) + "\u2026";
}

}  // namespace sundrelane::PlainText
