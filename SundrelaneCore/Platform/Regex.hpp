#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

#include "Platform/Text.hpp"

U_NAMESPACE_BEGIN
class RegexMatcher;
U_NAMESPACE_END

namespace sundrelane {

// A pattern that does not compile, or a match that ICU had to give up (its backtracking stack limit of
// 8 MB was reached). Holds ICU's error name and says where in the pattern a fault lies; never holds the
// pattern or the subject, which may contain text the user wants hidden.
class RegexError : public std::exception {
 public:
  enum class Case { invalidPattern, matchFailed };

  RegexError(Case kind, std::string icuError, std::string where = {});

  Case kind() const noexcept { return kind_; }
  const std::string& icuError() const noexcept { return icuError_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  Case kind_;
  std::string icuError_;
  std::string message_;
};

// A compiled ICU regular expression. Positions count UTF-16 code units of the subject.
//
// Compile each pattern once, typically as a function-local static:
//     static const Regex heading(R"(^(#{1,6})\s+(.*?)\s*#*\s*$)");
//
// Subjects are UTF-8 text or a Subject converted once beforehand (see Subject).
//
// Thread rule: immutable; every operation may run on any number of threads at once. Copies share one compiled
// pattern. A callback may use the same Regex again.
class Regex {
 public:
  using Range = Text::Range;

  struct Options {
    bool caseInsensitive = false;
    bool allowCommentsAndWhitespace = false;
    bool ignoreMetacharacters = false;      // the whole pattern is literal text
    bool dotMatchesLineSeparators = false;
    bool anchorsMatchLines = false;         // "^" and "$" match at line starts and ends
    bool useUnixLineSeparators = false;     // only "\n" ends a line for ".", "^" and "$"
    bool useUnicodeWordBoundaries = false;  // "\b" follows Unicode's word-break rules

    bool operator==(const Options&) const = default;
  };

  // The text a pattern runs over, converted to UTF-16 once. Made implicitly from UTF-8 (ill-formed sequences
  // read as U+FFFD); make one explicitly to run several patterns over one long text without converting it
  // each time. Matches keep the subject's text alive, so they may outlive the Subject and its source.
  class Subject {
   public:
    Subject(std::string_view utf8);
    Subject(const char* utf8);
    Subject(const std::string& utf8);
    explicit Subject(const icu::UnicodeString& utf16);

    const icu::UnicodeString& utf16() const noexcept { return *text_; }

   private:
    friend class Regex;
    std::shared_ptr<const icu::UnicodeString> text_;
  };

  // One match: the ranges of group 0 (the whole match) and of every capture group.
  class Match {
   public:
    // The range of `group` (0 is the whole match); absent (Range::notFound) for a group that took no part
    // or does not exist.
    Range range(std::size_t group = 0) const noexcept;
    // The matched text of `group` as UTF-8; empty for a group that took no part or does not exist.
    std::string text(std::size_t group = 0) const;
    // Number of capture groups of the pattern, group 0 not counted.
    std::size_t groupCount() const noexcept { return ranges_.empty() ? 0 : ranges_.size() - 1; }

   private:
    friend class Regex;
    std::shared_ptr<const icu::UnicodeString> subject_;
    std::vector<Range> ranges_;
  };

  // Compiles `pattern` (ICU syntax, UTF-8). Throws RegexError(invalidPattern) when it does not compile.
  explicit Regex(std::string_view pattern);
  Regex(std::string_view pattern, Options options);

  // Copies share the compiled pattern. There is deliberately no move: a Regex is never left empty.
  Regex(const Regex&) = default;
  Regex& operator=(const Regex&) = default;

  const std::string& pattern() const noexcept;
  Options options() const noexcept;
  std::size_t captureGroupCount() const noexcept;

  // Every matching operation throws RegexError(matchFailed) when ICU gives up on a match; it never reports
  // such a failure as "no match".

  // Whether a match exists anywhere in `subject`.
  bool contains(const Subject& subject) const;

  // Whether the whole of `subject` matches.
  bool matchesEntirely(const Subject& subject) const;

  std::optional<Match> firstMatch(const Subject& subject) const;

  // Every non-overlapping match from left to right. After an empty match the search goes on one scalar
  // further, so an empty match never repeats.
  std::vector<Match> allMatches(const Subject& subject) const;

  // The matches of allMatches where no match can start anywhere but at `starts` (UTF-16 positions, ascending):
  // each start not inside an earlier match is tried alone. A caller that can name the few places a match may
  // begin saves trying every other position of a long text.
  std::vector<Match> matchesStartingAt(const Subject& subject, const std::vector<std::int32_t>& starts) const;
  // Calls `visit` for each match of allMatches in turn; `visit` returns false to stop.
  void enumerateMatches(const Subject& subject, const std::function<bool(const Match&)>& visit) const;

  // `subject` with every match replaced by `replacementTemplate` expanded: "$n" is the text of group n (the
  // digits after "$" are read for as long as they name an existing group; a group that took no part or does
  // not exist gives nothing), "\x" is x literally, and everything else is itself. The result is well-formed
  // UTF-8.
  std::string replacingMatches(const Subject& subject, std::string_view replacementTemplate) const;

  // `subject` with every match replaced by what `replacement` returns for it (UTF-8, taken literally).
  std::string replacingMatches(const Subject& subject,
                               const std::function<std::string(const Match&)>& replacement) const;

  // `literal` with every ASCII character other than letters, digits and "_" escaped, so that it matches
  // itself (in any options but ignoreMetacharacters).
  static std::string escapedPattern(std::string_view literal);

  // `literal` with "\" and "$" escaped, so that it is inserted as itself by replacingMatches.
  static std::string escapedTemplate(std::string_view literal);

 private:
  struct Compiled;

  // Runs one matcher over `subject`, calling `onMatch(matcher)` after each match until it returns false.
  template <typename OnMatch>
  void forEachMatch(const Subject& subject, OnMatch&& onMatch) const;
  Match makeMatch(const icu::RegexMatcher& matcher, const Subject& subject) const;

  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace sundrelane
