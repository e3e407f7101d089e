/*
 * Wraps ICU regular expressions so that one compiled pattern can serve many threads. Construction
 * turns the UTF-8 pattern and options into an icu::RegexPattern and stores it in a shared,
 * constant Compiled together with a pool of matchers. A search borrows a matcher through a
 * MatcherLease, sets it on the subject's UTF-16 text, and copies positions out as Match values
 * before the matcher moves on. Failures ICU reports through a UErrorCode become RegexError.
 * Replacement builds its result in UTF-16 from the gaps between matches and converts it to UTF-8
 * once at the end.
 */
#include "Platform/Regex.hpp"

#include <mutex>
#include <utility>

#include <unicode/regex.h>

namespace sundrelane {

namespace {

using Text::fromUnicodeString;
using Text::toUnicodeString;

// Each option adds one independent ICU bit, so options combine freely; default options give 0.
std::uint32_t flagsOf(const Regex::Options& options) {
  std::uint32_t flags = 0;
  if (options.caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options.allowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
  if (options.ignoreMetacharacters) flags |= UREGEX_LITERAL;
  if (options.dotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options.anchorsMatchLines) flags |= UREGEX_MULTILINE;
  if (options.useUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
  if (options.useUnicodeWordBoundaries) flags |= UREGEX_UWORD;
  return flags;
}

}  // namespace

// Matchers are not thread-safe but cost an allocation or two to make; a compiled pattern keeps the
// matchers its finished calls gave back and lends them out one call at a time. Named (not anonymous):
// Regex::Compiled, a type with linkage, holds one.
namespace regex_matchers {

// The mutex guards only the idle list. A lent matcher belongs to a single lease, so matching
// itself runs without the lock, and a callback that uses the same Regex again simply gets another
// matcher.
class MatcherPool {
 public:
  MatcherPool(const icu::RegexPattern& pattern, std::unique_ptr<icu::RegexMatcher> first) : pattern_(pattern) {
    idle_.reserve(maxIdle);  // so that giving a matcher back never allocates
    idle_.push_back(std::move(first));
  }

  // Takes the matcher given back last, or makes a new one when none is idle. The inner block ends
  // the lock before that creation, so other threads need not wait for it.
  std::unique_ptr<icu::RegexMatcher> take() const {
    {
      const std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto matcher = std::move(idle_.back());
        idle_.pop_back();
        return matcher;
      }
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_.matcher(status));
    if (U_FAILURE(status)) throw RegexError(RegexError::Case::matchFailed, u_errorName(status));
    return matcher;
  }

  // Runs from a destructor and must not throw, which is why the constructor reserves all the room
  // the list can need.
  void giveBack(std::unique_ptr<icu::RegexMatcher> matcher) const noexcept {
    // Static because the matcher keeps a reference to its subject rather than a copy, so this
    // empty string has to outlive every idle matcher.
    static const icu::UnicodeString nothing;
    matcher->reset(nothing);  // drop the reference to the caller's subject
    const std::lock_guard lock(mutex_);
    // With 16 already idle the matcher is destroyed instead of kept.
    if (idle_.size() < maxIdle) idle_.push_back(std::move(matcher));
  }

 private:
  // Bounds the idle matchers, not those in use: 20 simultaneous calls get 20 matchers, and at most
  // 16 of them stay afterwards.
  static constexpr std::size_t maxIdle = 16;
  // Not owned. The pattern must outlive the pool, which Compiled ensures by the order of its
  // members.
  const icu::RegexPattern& pattern_;
  // Mutable, like the list below, because the pool is reached through a shared pointer to a const
  // Compiled.
  mutable std::mutex mutex_;
  mutable std::vector<std::unique_ptr<icu::RegexMatcher>> idle_;
};

// A matcher lent for one call and set on that call's subject, which must outlive it.
class MatcherLease {
 public:
  // If take() throws, the lease was never constructed, so its destructor does not run and nothing
  // is given back.
  MatcherLease(const MatcherPool& pool, const icu::UnicodeString& subject) : pool_(pool), matcher_(pool.take()) {
    matcher_->reset(subject);
  }
  // Also runs when a callback or a failed match throws, so the matcher returns to the pool on
  // those paths too.
  ~MatcherLease() { pool_.giveBack(std::move(matcher_)); }
  MatcherLease(const MatcherLease&) = delete;
  MatcherLease& operator=(const MatcherLease&) = delete;

  icu::RegexMatcher& operator*() const { return *matcher_; }
  icu::RegexMatcher* operator->() const { return matcher_.get(); }

 private:
  const MatcherPool& pool_;
  std::unique_ptr<icu::RegexMatcher> matcher_;
};

}  // namespace regex_matchers

using regex_matchers::MatcherLease;
using regex_matchers::MatcherPool;

namespace {

void throwIfFailed(UErrorCode status) {
  if (U_FAILURE(status)) throw RegexError(RegexError::Case::matchFailed, u_errorName(status));
}

// Turns ICU's start and end into a location and a length: start 3 and end 7 give location 3,
// length 4. One check after both calls is enough, since ICU functions do nothing once the status
// holds a failure.
Text::Range groupRange(const icu::RegexMatcher& matcher, std::int32_t group) {
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t start = matcher.start(group, status);
  const std::int32_t end = matcher.end(group, status);
  throwIfFailed(status);
  // ICU reports -1 for a group that took no part in the match; the default Range stands for that.
  if (start < 0) return {};
  return {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

// One piece of a parsed replacement template: literal text, or a capture group's text.
struct TemplatePiece {
  icu::UnicodeString literal;
  // Negative means the piece is literal text; 0 is the whole match and higher numbers are capture
  // groups.
  std::int32_t group = -1;
};

// Splits the template once, so that each match only has to walk the pieces. Literal text gathers
// in one buffer until a group reference interrupts it. Group numbers above groupCount never reach
// a piece, so later lookups by piece.group stay in range.
std::vector<TemplatePiece> parseTemplate(std::string_view replacementTemplate, std::size_t groupCount) {
  std::vector<TemplatePiece> pieces;
  std::string literal;
  const auto flush = [&] {
    if (!literal.empty()) pieces.push_back({toUnicodeString(literal), -1});
    literal.clear();
  };
  std::size_t offset = 0;
  while (offset < replacementTemplate.size()) {
    const char c = replacementTemplate[offset];
    // A backslash makes the next scalar literal, whatever it is, so "\$1" gives the text "$1". At
    // the very end of the template it adds nothing.
    if (c == '\\') {
      ++offset;
      if (offset < replacementTemplate.size()) Text::appendScalar(literal, Text::nextScalar(replacementTemplate, offset));
      continue;
    }
    const bool digitFollows = offset + 1 < replacementTemplate.size() && replacementTemplate[offset + 1] >= '0' &&
                              replacementTemplate[offset + 1] <= '9';
    // A "$" without a digit after it is ordinary text, as in "5$ off".
    if (c != '$' || !digitFollows) {
      Text::appendScalar(literal, Text::nextScalar(replacementTemplate, offset));
      continue;
    }
    ++offset;
    std::size_t group = static_cast<std::size_t>(replacementTemplate[offset++] - '0');
    while (offset < replacementTemplate.size() && replacementTemplate[offset] >= '0' &&
           replacementTemplate[offset] <= '9') {
      // A further digit counts only while the number still names a group. With 3 groups, "$12" is
      // group 1 followed by the literal "2", because 12 > 3; with 12 groups it is group 12. The
      // bound also keeps the number from overflowing.
      const std::size_t longer = group * 10 + static_cast<std::size_t>(replacementTemplate[offset] - '0');
      if (longer > groupCount) break;
      group = longer;
      ++offset;
    }
    // The literal text before the reference has to become a piece first, or the order of the
    // output would change.
    flush();
    // The first digit is taken without a check, so "$5" with 3 groups arrives here as 5; it is
    // consumed and yields nothing.
    if (group <= groupCount) pieces.push_back({{}, static_cast<std::int32_t>(group)});
  }
  flush();
  return pieces;
}

// A range that was not found appends nothing, which is how a group that took no part expands to
// empty text.
void appendRange(icu::UnicodeString& out, const icu::UnicodeString& subject, Text::Range range) {
  if (range.found())
    out.append(subject, static_cast<std::int32_t>(range.location), static_cast<std::int32_t>(range.length));
}

}  // namespace

// ---- RegexError ----

RegexError::RegexError(Case kind, std::string icuError, std::string where)
    : kind_(kind), icuError_(std::move(icuError)) {
  message_ = kind_ == Case::invalidPattern ? "invalid regular expression (" : "regular expression match failed (";
  message_ += icuError_;
  if (!where.empty()) message_ += ", " + where;
  message_ += ")";
}

// ---- Regex ----

struct Regex::Compiled {
  // Members are initialized in the order they are declared, not the order of this list. groupCount
  // must come before matchers, because it reads firstMatcher before that is moved into the pool.
  Compiled(std::string source, Options options, std::unique_ptr<icu::RegexPattern> compiled,
           std::unique_ptr<icu::RegexMatcher> firstMatcher)
      : source(std::move(source)),
        options(options),
        pattern(std::move(compiled)),
        groupCount(static_cast<std::size_t>(firstMatcher->groupCount())),
        matchers(*pattern, std::move(firstMatcher)) {}

  std::string source;
  Options options;
  // Declared before matchers so that it is destroyed after them; the matchers refer to this
  // pattern.
  std::unique_ptr<icu::RegexPattern> pattern;
  std::size_t groupCount;
  MatcherPool matchers;
};

Regex::Regex(std::string_view pattern) : Regex(pattern, Options{}) {}

// Either completes with a pattern and one working matcher or throws, so the other methods use
// compiled_ without checking it.
Regex::Regex(std::string_view pattern, Options options) {
  UParseError parseError{};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(toUnicodeString(pattern), flagsOf(options), parseError, status));
  if (U_FAILURE(status) || !compiled) {
    std::string where;
    // With a positive line both line and offset are given; otherwise the offset stands alone if it
    // is not negative.
    if (parseError.line > 0)
      where = "line " + std::to_string(parseError.line) + ", offset " + std::to_string(parseError.offset);
    else if (parseError.offset >= 0)
      where = "offset " + std::to_string(parseError.offset);
    throw RegexError(RegexError::Case::invalidPattern, u_errorName(status), where);
  }
  // The pattern tells its group count only through a matcher; that first matcher starts the pool.
  std::unique_ptr<icu::RegexMatcher> firstMatcher(compiled->matcher(status));
  if (U_FAILURE(status)) throw RegexError(RegexError::Case::matchFailed, u_errorName(status));
  // Moving the pointer leaves the pattern at its heap address, so the first matcher's link to it
  // stays valid.
  compiled_ = std::make_shared<const Compiled>(std::string(pattern), options, std::move(compiled),
                                               std::move(firstMatcher));
}

const std::string& Regex::pattern() const noexcept { return compiled_->source; }

Regex::Options Regex::options() const noexcept { return compiled_->options; }

std::size_t Regex::captureGroupCount() const noexcept { return compiled_->groupCount; }

// The common loop behind searching and replacing. The matcher passed to onMatch is valid only
// during that call and changes with the next find(), so callers copy what they need.
template <typename OnMatch>
void Regex::forEachMatch(const Subject& subject, OnMatch&& onMatch) const {
  MatcherLease matcher(compiled_->matchers, subject.utf16());
  UErrorCode status = U_ZERO_ERROR;
  while (matcher->find(status)) {
    if (!onMatch(*matcher)) return;
  }
  // find() returns false both at the end of the text and on failure; only the status tells them
  // apart.
  throwIfFailed(status);
}

// Must be called while the matcher stands on a match. The index in ranges_ is the group number, so
// groups that took no part keep a not-found entry. Sharing the text pointer lets the Match outlive
// the Subject.
Regex::Match Regex::makeMatch(const icu::RegexMatcher& matcher, const Subject& subject) const {
  Match match;
  match.subject_ = subject.text_;
  match.ranges_.reserve(compiled_->groupCount + 1);
  for (std::size_t group = 0; group <= compiled_->groupCount; ++group)
    match.ranges_.push_back(groupRange(matcher, static_cast<std::int32_t>(group)));
  return match;
}

// Stops at the first match and builds no Match, which makes it cheaper than firstMatch.
bool Regex::contains(const Subject& subject) const {
  bool found = false;
  forEachMatch(subject, [&](const icu::RegexMatcher&) {
    found = true;
    return false;
  });
  return found;
}

// Uses ICU's matches(), which must cover the text from start to end: "\d+" accepts "123" but not
// "123a".
bool Regex::matchesEntirely(const Subject& subject) const {
  MatcherLease matcher(compiled_->matchers, subject.utf16());
  UErrorCode status = U_ZERO_ERROR;
  const bool matched = matcher->matches(status);
  throwIfFailed(status);
  return matched;
}

std::optional<Regex::Match> Regex::firstMatch(const Subject& subject) const {
  std::optional<Match> first;
  forEachMatch(subject, [&](const icu::RegexMatcher& matcher) {
    first = makeMatch(matcher, subject);
    return false;
  });
  return first;
}

std::vector<Regex::Match> Regex::allMatches(const Subject& subject) const {
  std::vector<Match> matches;
  forEachMatch(subject, [&](const icu::RegexMatcher& matcher) {
    matches.push_back(makeMatch(matcher, subject));
    return true;
  });
  return matches;
}

// With starts 0, 2 and 5 and a match of length 3 at 0, from becomes 3: start 2 is skipped and 5 is
// tried. The starts must ascend, because one that lies before from is passed over.
std::vector<Regex::Match> Regex::matchesStartingAt(const Subject& subject, const std::vector<std::int32_t>& starts) const {
  MatcherLease matcher(compiled_->matchers, subject.utf16());
  std::vector<Match> matches;
  std::int32_t from = 0;  // where the last match ended
  for (const std::int32_t start : starts) {
    if (start < from) continue;
    UErrorCode status = U_ZERO_ERROR;
    // lookingAt resets the region to the whole text, so lookbehinds and "\b" still see what stands before.
    const bool matched = matcher->lookingAt(start, status);
    throwIfFailed(status);
    if (!matched) continue;
    matches.push_back(makeMatch(*matcher, subject));
    from = static_cast<std::int32_t>(matches.back().range().end());
  }
  return matches;
}

void Regex::enumerateMatches(const Subject& subject, const std::function<bool(const Match&)>& visit) const {
  forEachMatch(subject, [&](const icu::RegexMatcher& matcher) { return visit(makeMatch(matcher, subject)); });
}

// The variable copied marks how much of the subject is already in the output. For "a1b22", pattern
// "\d+" and template "<$0>", the first match appends "a" and "<1>" and sets copied to 2; the
// second appends "b" and "<22>" and sets it to 5.
std::string Regex::replacingMatches(const Subject& subject, std::string_view replacementTemplate) const {
  const icu::UnicodeString& text = subject.utf16();
  const std::vector<TemplatePiece> pieces = parseTemplate(replacementTemplate, compiled_->groupCount);
  icu::UnicodeString out;
  std::int32_t copied = 0;
  forEachMatch(subject, [&](const icu::RegexMatcher& matcher) {
    const Range whole = groupRange(matcher, 0);
    out.append(text, copied, static_cast<std::int32_t>(whole.location) - copied);
    for (const TemplatePiece& piece : pieces) {
      if (piece.group < 0)
        out.append(piece.literal);
      else
        appendRange(out, text, groupRange(matcher, piece.group));
    }
    copied = static_cast<std::int32_t>(whole.end());
    return true;
  });
  // The tail after the last match, or the whole subject when nothing matched.
  out.append(text, copied, text.length() - copied);
  return fromUnicodeString(out);
}

// Works like the template version, but the callback's text goes in as it is, so "$1" in it is not
// expanded. An exception from the callback leaves through here and no partial result is returned.
std::string Regex::replacingMatches(const Subject& subject,
                                    const std::function<std::string(const Match&)>& replacement) const {
  const icu::UnicodeString& text = subject.utf16();
  icu::UnicodeString out;
  std::int32_t copied = 0;
  forEachMatch(subject, [&](const icu::RegexMatcher& matcher) {
    const Match match = makeMatch(matcher, subject);
    const Range whole = match.range();
    out.append(text, copied, static_cast<std::int32_t>(whole.location) - copied);
    out.append(toUnicodeString(replacement(match)));
    copied = static_cast<std::int32_t>(whole.end());
    return true;
  });
  out.append(text, copied, text.length() - copied);
  return fromUnicodeString(out);
}

// For example "a.b c" becomes "a\.b\x{20}c". Letters and digits must stay bare, since a backslash
// would give them a meaning of their own, as in "\d" or "\1".
std::string Regex::escapedPattern(std::string_view literal) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(literal.size() * 2);
  std::size_t offset = 0;
  while (offset < literal.size()) {
    const char32_t scalar = Text::nextScalar(literal, offset);
    const bool plain = (scalar >= 'a' && scalar <= 'z') || (scalar >= 'A' && scalar <= 'Z') ||
                       (scalar >= '0' && scalar <= '9') || scalar == '_';
    if (plain) {
      out += static_cast<char>(scalar);
    } else if (scalar <= 0x20 || scalar >= 0x7F) {
      // Spaces, controls and every non-ASCII scalar by code, so that they stay literal even where
      // white space in patterns (which includes U+0085, U+200E and U+2028) is ignored.
      out += "\\x{";
      bool started = false;
      // Writes the hex digits from the highest of six down, skipping leading zeros: U+00E9 gives
      // "E9". The test for shift 0 makes U+0000 give "0" rather than empty braces.
      for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned digit = (static_cast<unsigned>(scalar) >> shift) & 0x0F;
        if (digit != 0 || started || shift == 0) {
          out += hex[digit];
          started = true;
        }
      }
      out += '}';
    } else {
      out += '\\';
      out += static_cast<char>(scalar);
    }
  }
  return out;
}

// Going byte by byte is enough, because the bytes of a multi-byte UTF-8 sequence never equal an
// ASCII character. "$5" becomes "\$5".
std::string Regex::escapedTemplate(std::string_view literal) {
  std::string out;
  out.reserve(literal.size());
  for (const char c : literal) {
    if (c == '\\' || c == '$') out += '\\';
    out += c;
  }
  return out;
}

// ---- Regex::Subject ----

Regex::Subject::Subject(std::string_view utf8)
    : text_(std::make_shared<const icu::UnicodeString>(toUnicodeString(utf8))) {}

// This and the std::string overload let literals and strings convert implicitly in one step; going
// through string_view would take two user-defined conversions, which C++ does not chain. The
// pointer must not be null.
Regex::Subject::Subject(const char* utf8) : Subject(std::string_view(utf8)) {}

Regex::Subject::Subject(const std::string& utf8) : Subject(std::string_view(utf8)) {}

// The copy never depends on the caller's buffer: ICU shares the buffer of a string that owns one and copies
// the contents of a read-only alias.
Regex::Subject::Subject(const icu::UnicodeString& utf16) : text_(std::make_shared<const icu::UnicodeString>(utf16)) {}

// ---- Regex::Match ----

Text::Range Regex::Match::range(std::size_t group) const noexcept {
  return group < ranges_.size() ? ranges_[group] : Range{};
}

// tempSubString only aliases the shared text, so the one copy made is the UTF-8 result. A
// default-constructed Match has no subject and gives empty text.
std::string Regex::Match::text(std::size_t group) const {
  const Range found = range(group);
  if (!found.found() || !subject_) return {};
  return fromUnicodeString(subject_->tempSubString(static_cast<std::int32_t>(found.location),
                                        static_cast<std::int32_t>(found.length)));
}

}  // namespace sundrelane
