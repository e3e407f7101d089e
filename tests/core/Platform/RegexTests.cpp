/*
 * Checks the Regex wrapper around ICU: matching, capture groups, options, escaping, replacement,
 * errors and use from several threads. Most tests run a table of patterns and UTF-8 subjects and
 * compare the results with expected values. Positions are given in UTF-16 units although the
 * subjects are UTF-8, so many subjects hold emoji, accents or broken bytes that make the two
 * counts differ. Later tests look at lifetime and sharing: matches that outlive their subject,
 * copied patterns, and one pattern used by many threads and again from inside its own callback.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Platform/Regex.hpp"

namespace regex_tests {

using namespace sundrelane;
using Range = Regex::Range;

namespace {

// Keeps the range of group 0, the whole match, for each match in subject order.
std::vector<Range> wholeRanges(const Regex& regex, std::string_view subject) {
  std::vector<Range> ranges;
  for (const auto& match : regex.allMatches(subject)) ranges.push_back(match.range());
  return ranges;
}

}  // namespace

TEST(Regex, ReportsMatchesInUTF16Units) {
  const struct {
    const char* pattern;
    const char* subject;
    // Ranges are start and length. In "😀ab" the emoji takes units 0 and 1, so b stands at 3. An
    // ill-formed byte reads as one U+FFFD, which puts b at 2 in the second row. Empty matches move
    // on by whole code points: the empty pattern matches "😀" at 0 and 2, not between the
    // surrogates at 1.
    std::vector<Range> matches;
  } cases[] = {
      {"b", "😀ab", {{3, 1}}},
      {"b", "\xFF" "ab", {{2, 1}}},
      {"é", "e\u0301 é", {{3, 1}}},
      {".", "👍🏽", {{0, 2}, {2, 2}}},
      {"\\X", "👍🏽e\u0301🇫🇷", {{0, 4}, {4, 2}, {6, 4}}},
      {"\\d+", "a\u0661\u0662\u0663b 45", {{1, 3}, {6, 2}}},
      {"\\s+", "a\u00A0\u3000b\u2028c", {{1, 2}, {4, 1}}},
      {"x*", "ab", {{0, 0}, {1, 0}, {2, 0}}},
      {"", "😀", {{0, 0}, {2, 0}}},
      {"z", "😀😀", {}},
      {"日本", "中日本日本", {{1, 2}, {3, 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(wholeRanges(Regex(c.pattern), c.subject), c.matches) << c.pattern;
}

TEST(Regex, GivesCaptureGroupsAndMarksAbsentOnes) {
  // Group 1 is the run of one to six marks. Group 2 is lazy, so the trailing spaces and closing
  // marks fall to the rest of the pattern.
  const Regex heading(R"(^(#{1,6})\s+(.*?)\s*#*\s*$)");
  EXPECT_EQ(heading.captureGroupCount(), 2u);
  const auto match = heading.firstMatch("## Héllo 😀 wörld ##");
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->groupCount(), 2u);
  EXPECT_EQ(match->text(1), "##");
  EXPECT_EQ(match->text(2), "Héllo 😀 wörld");
  // The two marks and a space put the title at 3. Its length is 5 + 1 + 2 + 1 + 5 = 14, with the
  // emoji counted as two units.
  EXPECT_EQ(match->range(2), (Range{3, 14}));
  // After six marks the pattern needs white space but finds the seventh mark, and the anchor at
  // the start rules out a later try.
  EXPECT_FALSE(heading.firstMatch("####### seven").has_value());

  const Regex either("(a)|(b)");
  const auto b = either.firstMatch("😀b");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->range(0), (Range{2, 1}));
  // Group 1 belongs to the branch that was not taken. It gives a range that is not found and an
  // empty text, so callers need found() to tell it from a group that matched nothing.
  EXPECT_FALSE(b->range(1).found());
  EXPECT_EQ(b->range(1), Range{});
  EXPECT_EQ(b->text(1), "");
  EXPECT_EQ(b->range(2), (Range{2, 1}));
  EXPECT_EQ(b->text(2), "b");
  // The pattern has two groups; asking for a third answers like an absent one instead of failing.
  EXPECT_FALSE(b->range(3).found());
  EXPECT_EQ(b->text(3), "");
  // The byte FF is ill-formed and reaches the pattern as U+FFFD, not U+00FF, so the dot is the
  // branch that matches.
  EXPECT_EQ(Regex("\\xFF|.").firstMatch("\xFF")->text(), "\uFFFD");
}

TEST(Regex, TellsAnywhereFromEntirely) {
  const struct {
    const char* pattern;
    const char* subject;
    // A pattern may be found inside a subject without covering it: "b" is in "abc", but only "a.c"
    // spans all of it.
    bool contains;
    bool entirely;
  } cases[] = {
      {"^-{3,}$", "---", true, true},
      {"b", "abc", true, false},
      {"a.c", "abc", true, true},
      {"x", "abc", false, false},
      {"", "", true, true},
      {"\\p{L}+", "日本語", true, true},
      {"\\p{L}+", "日本語!", true, false},
  };
  for (const auto& c : cases) {
    const Regex regex(c.pattern);
    EXPECT_EQ(regex.contains(c.subject), c.contains) << c.pattern << " " << c.subject;
    EXPECT_EQ(regex.matchesEntirely(c.subject), c.entirely) << c.pattern << " " << c.subject;
  }
}

TEST(Regex, AppliesOptions) {
  const struct {
    const char* pattern;
    // Rows come in pairs or groups that keep the pattern and change the options, so a changed
    // answer can be put down to the option. In "can't" plain \b sees a boundary at the apostrophe
    // and finds a lone t; with Unicode word boundaries the whole word is one and no t stands
    // alone.
    Regex::Options options;
    const char* subject;
    bool contains;
  } cases[] = {
      {"école", {}, "ÉCOLE", false},
      {"école", {.caseInsensitive = true}, "ÉCOLE", true},
      {"a.b", {}, "a\nb", false},
      {"a.b", {.dotMatchesLineSeparators = true}, "a\nb", true},
      {"^two$", {}, "one\ntwo\nthree", false},
      {"^two$", {.anchorsMatchLines = true}, "one\ntwo\nthree", true},
      {"^two$", {.anchorsMatchLines = true}, "one\u2028two", true},
      {"^two$", {.anchorsMatchLines = true, .useUnixLineSeparators = true}, "one\u2028two", false},
      {"a b # a comment", {.allowCommentsAndWhitespace = true}, "ab", true},
      {"a.b", {.ignoreMetacharacters = true}, "axb", false},
      {"a.b", {.ignoreMetacharacters = true}, "a.b", true},
      {"\\bt\\b", {}, "can't", true},
      {"\\bt\\b", {.useUnicodeWordBoundaries = true}, "can't", false},
  };
  for (const auto& c : cases) {
    const Regex regex(c.pattern, c.options);
    EXPECT_EQ(regex.options(), c.options);
    EXPECT_EQ(regex.contains(c.subject), c.contains) << c.pattern << " " << c.subject;
  }
}

TEST(Regex, RefusesPatternsThatDoNotCompileWithoutRepeatingThem) {
  // Almost all of these hold the word "secret", so a message that quoted its pattern would be
  // caught below.
  for (const char* pattern : {"(secret", "[secret-", "secret{2,1}", "*secret", "(?<n>secret)(?<n>b)", "\\"}) {
    try {
      Regex regex(pattern);
      // Adds a failure without leaving the loop, so the remaining patterns are still tried.
      ADD_FAILURE() << pattern << " compiled";
    } catch (const RegexError& error) {
      EXPECT_EQ(error.kind(), RegexError::Case::invalidPattern) << pattern;
      EXPECT_FALSE(error.icuError().empty());
      EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << error.what();
    }
  }
}

TEST(Regex, EscapedPatternsMatchOnlyThemselves) {
  // Pairs a literal with a text that must not match its escaped form. Many of the second texts
  // would match the literal if it were read as a pattern: "a.b" would accept "axb", and "1+1=2"
  // would accept "11=2".
  const std::pair<const char*, const char*> cases[] = {
      {"a.b", "axb"},          {"1+1=2", "11=2"},   {"(x)", "x"},         {"[ab]", "a"},
      {"$5 ^|?*", "5 "},       {"c:\\path", "c:path"}, {"tab\there", "tab here"}, {"a b # c", "ab"},
      {"{1}", "1"},            {"-]/\"'", "-"},     {"ü. 日本", "üx 日本"}, {"\\Q\\E", "QE"},
      // Pattern white space outside ASCII: next line, left-to-right mark, line separator.
      {"a\u0085b", "ab"},     {"a\u200Eb", "ab"}, {"a\u2028b", "ab"},  {"😀!", "😀"},
  };
  for (const auto& [literal, other] : cases) {
    // With comments and white space allowed, an unescaped "a b # c" would shrink to "ab". Escaping
    // has to cover spaces and # as well, so that one escaped text works under both settings.
    for (const Regex::Options options : {Regex::Options{}, Regex::Options{.allowCommentsAndWhitespace = true}}) {
      const Regex regex(Regex::escapedPattern(literal), options);
      EXPECT_TRUE(regex.matchesEntirely(literal)) << literal;
      EXPECT_FALSE(regex.contains(other)) << literal;
    }
  }
  // A literal term between "not a letter or digit" look-arounds, compiled case-insensitively.
  const Regex term("(?<![\\p{L}\\p{N}])" + Regex::escapedPattern("a.b") + "(?![\\p{L}\\p{N}])",
                   {.caseInsensitive = true});
  // "xa.b" fails on the letter before it and "a.bc" on the letter after it. The last match starts
  // at 26 because the emoji fills units 24 and 25, and an emoji is neither letter nor digit.
  EXPECT_EQ(wholeRanges(term, "xa.b A.B a.bc (a.b) axb 😀a.b"), (std::vector<Range>{{5, 3}, {15, 3}, {26, 3}}));
}

TEST(Regex, ReplacesMatchesWithATemplate) {
  const struct {
    const char* pattern;
    const char* subject;
    // A std::string, unlike its neighbours, because one row computes its template with
    // escapedTemplate().
    std::string replacementTemplate;
    const char* expected;
  } cases[] = {
      {"([.!?…])  +(?=\\S)", "Hi.   There!  Yes…  no.  ", "$1 ", "Hi. There! Yes… no.  "},
      {"([§¶]) (?=\\d)", "§ 5 and ¶ 7 and § x", "$1\u00A0", "§\u00A05 and ¶\u00A07 and § x"},
      {"(a)(b)?", "ac ab", "[$2$1]", "[a]c [ba]"},
      {"(x)", "x", "$12", "x2"},
      {"(x)", "x", "$0$1", "xx"},
      {"(x)", "x", "$9", ""},
      {"(x)", "x", "\\$1", "$1"},
      {"(x)", "x", "\\\\", "\\"},
      {"(x)", "x", "$", "$"},
      {"(x)", "x", "$a", "$a"},
      {"(x)", "x", "a\\", "a"},
      {"(x)", "x", "😀\\é", "😀é"},
      {"(x)", "x", Regex::escapedTemplate("$1 \\ $"), "$1 \\ $"},
      {"o", "😀o😀o", "0", "😀0😀0"},
      {"x*", "ab", "-", "-a-b-"},
      {"z", "none", "Q", "none"},
      {"z", "\xFF", "Q", "\uFFFD"},
  };
  // With one group, "$12" reads as group 1 followed by "2", giving "x2", while "$9" names no group
  // and gives nothing. A "$" without a digit stays as it is, and a lone backslash at the end is
  // dropped. Text without a match still comes back well-formed: the byte FF becomes U+FFFD.
  for (const auto& c : cases)
    EXPECT_EQ(Regex(c.pattern).replacingMatches(c.subject, c.replacementTemplate), c.expected)
        << c.pattern << " " << c.replacementTemplate;
  // Ten groups: "$10" names the tenth, "$11" is the first followed by "1".
  const Regex ten("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)");
  EXPECT_EQ(ten.replacingMatches("abcdefghij", "$10|$11"), "j|a1");
}

TEST(Regex, ReplacesMatchesWithACallback) {
  const Regex word("\\p{L}+");
  std::vector<Range> seen;
  const std::string replaced = word.replacingMatches("été 😀 straße!", [&](const Regex::Match& match) {
    seen.push_back(match.range());
    return Text::uppercased(match.text());
  });
  EXPECT_EQ(replaced, "ÉTÉ 😀 STRASSE!");
  // Ranges refer to the subject, not to the growing result: "straße" is six units at 7 although
  // its replacement has seven letters.
  EXPECT_EQ(seen, (std::vector<Range>{{0, 3}, {7, 6}}));
  EXPECT_EQ(word.replacingMatches("123", [](const Regex::Match&) { return std::string("x"); }), "123");
}

TEST(Regex, StopsEnumeratingWhenAsked) {
  const Regex digit("\\d");
  std::vector<std::string> seen;
  digit.enumerateMatches("1a2b3c4", [&](const Regex::Match& match) {
    seen.push_back(match.text());
    // The first match gives 1 < 2 and goes on; the second gives 2 < 2, which is false and stops
    // the walk before "3".
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
}

TEST(Regex, MatchesOutliveTheSubjectTheyCameFrom) {
  const Regex word("w\\w+");
  std::optional<Regex::Match> match;
  std::vector<Regex::Match> all;
  {
    // A read-only alias: the caller's buffer changes after the call.
    std::u16string buffer = u"a long enough subject, well past any small-string buffer: word 😀 wide";
    // The first argument says that the buffer has no terminating zero; the alias uses the caller's
    // characters without copying them.
    const icu::UnicodeString alias(false, buffer.data(), static_cast<int32_t>(buffer.size()));
    const Regex::Subject subject(alias);
    match = word.firstMatch(subject);
    all = word.allMatches(subject);
    // Overwrites the text in place, and the end of the block then destroys it. Matches that still
    // pointed into the buffer would now read x characters or freed memory.
    buffer.assign(buffer.size(), u'x');
  }
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->text(), "well");
  // An assertion that ends the test, since the lines below index up to all[2].
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].text(), "word");
  EXPECT_EQ(all[2].text(), "wide");
  EXPECT_EQ(all[2].range(), (Range{66, 4}));
}

TEST(Regex, TakesAConvertedSubjectAlike) {
  const std::string text = "😀 one two 😀 three";
  const Regex::Subject converted(Text::toUnicodeString(text));
  const Regex word("\\w+");
  EXPECT_TRUE(word.contains(converted));
  EXPECT_FALSE(word.matchesEntirely(converted));
  // Both calls give a range in UTF-16 units, so it makes no difference which form the subject came
  // in.
  EXPECT_EQ(word.firstMatch(converted)->range(), word.firstMatch(text)->range());
  std::vector<std::string> fromConverted, fromUTF8;
  for (const auto& match : word.allMatches(converted)) fromConverted.push_back(match.text());
  word.enumerateMatches(text, [&](const Regex::Match& match) {
    fromUTF8.push_back(match.text());
    return true;
  });
  EXPECT_EQ(fromConverted, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(fromConverted, fromUTF8);
}

TEST(Regex, CopiesShareOnePatternAndWorkInTables) {
  struct Rule {
    std::string name;
    Regex regex;
  };
  std::vector<Rule> rules;
  rules.push_back({"digits", Regex("\\d+")});
  rules.push_back({"shout", Regex("hey", {.caseInsensitive = true})});
  // The rules are copied as part of a vector and then used through const objects, so copying and
  // matching must both work without changing the pattern.
  const std::vector<Rule> copied = rules;
  EXPECT_EQ(copied[0].regex.pattern(), "\\d+");
  EXPECT_TRUE(copied[1].regex.options().caseInsensitive);
  EXPECT_TRUE(copied[1].regex.contains("HEY"));
  EXPECT_EQ(copied[0].regex.firstMatch("ab 12")->range(), (Range{3, 2}));
}

TEST(Regex, RunsOnManyThreadsAndReentersFromCallbacks) {
  static const Regex pair(R"((\p{L}+)=(\d+))");
  // One slot for each thread. The threads write to different elements, so the counters need no
  // lock.
  std::vector<int> failures(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    // t is captured by value because the loop changes it while the thread runs; the rest outlives
    // the threads, which are joined below.
    threads.emplace_back([&, t] {
      const std::string value = std::to_string(t);
      const std::string subject = "😀 clé=" + value + " b=" + value + value;
      for (int round = 0; round < 300; ++round) {
        const auto matches = pair.allMatches(subject);
        // For thread 3 the subject is "😀 clé=3 b=33". The first match starts at 3, after the emoji
        // and a space, and "clé=3" is five units long. The size is tested first so that the
        // indexing after it is valid.
        if (matches.size() != 2 || matches[0].text(1) != "clé" || matches[0].text(2) != value ||
            matches[1].text(2) != value + value || matches[0].range() != Range{3, 5})
          ++failures[t];
        // The callback runs the same pattern again while the outer call still holds its matcher.
        pair.enumerateMatches(subject, [&](const Regex::Match& outer) {
          if (!pair.matchesEntirely(outer.text())) ++failures[t];
          return true;
        });
      }
    });
  }
  // The counters may be read only after all threads have ended.
  for (auto& thread : threads) thread.join();
  for (int failed : failures) EXPECT_EQ(failed, 0);
}

TEST(Regex, ReportsAMatchIcuGivesUpOnInsteadOfNoMatch) {
  // Each repetition of the group keeps a backtracking state; a million of them pass ICU's stack limit.
  const Regex runaway("(a|b)*c");
  // Holds no c, so the true answer would be "no match". Giving up must be reported as an error and
  // not passed off as that answer.
  const std::string subject(1'000'000, 'a');
  try {
    runaway.contains(subject);
    ADD_FAILURE() << "no failure reported";
  } catch (const RegexError& error) {
    EXPECT_EQ(error.kind(), RegexError::Case::matchFailed);
  }
  EXPECT_TRUE(runaway.contains("abc"));  // the pattern stays usable
}

}  // namespace regex_tests
