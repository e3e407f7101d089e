/*
 * Checks the typographic clean-up of prose through tables of input and expected text. The first
 * table covers dots, dashes and spaces, the second quotes, and the third the stretches that must
 * stay as written. The first two run each row through two functions that must agree on it, while
 * the third uses refine alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "Library/Typographer.hpp"
#include "core/Library/TextCase.hpp"

namespace typographer_tests {

using namespace sundrelane;

using Case = test::TextCase;

TEST(Typographer, RefinesDotsDashesAndSpaces) {
  // Runs are consumed from the left: six dots make two ellipses, and of three hyphens the first
  // two make a dash and the third stays. Extra spaces shrink to one only after a sentence end with
  // more text on the same line, which keeps Markdown's two-space line breaks.
  const Case cases[] = {
      {"empty", "", ""},
      {"nothing to do", "Plain text, nothing else", "Plain text, nothing else"},
      {"three dots", "Wait...", "Wait…"},
      {"six dots", "......", "……"},
      {"spaced double hyphen", "yes -- no", "yes—no"},
      {"double hyphen", "yes--no", "yes—no"},
      {"three hyphens", "yes---no", "yes—-no"},
      {"two spaces after a full stop", "End.  Next", "End. Next"},
      {"many spaces after other sentence ends", "Wow!   Yes?    No…  ok", "Wow! Yes? No… ok"},
      {"three dots then spaces", "so...   then", "so… then"},
      {"spaces at the very end stay", "End.  ", "End.  "},
      {"spaces before a line break stay", "End.  \nNext", "End.  \nNext"},
      {"double spaces without a sentence end stay", "a  b", "a  b"},
      {"section sign before a digit", "see § 5", "see §\u00A05"},
      {"paragraph sign before a digit", "¶ 2", "¶\u00A02"},
      {"section sign before a letter", "§ a", "§ a"},
      // Whole characters only: a mark joined to a dot or hyphen makes it another character.
      {"accented last dot", "...\u0301", "...\u0301"},
      {"accented fourth dot", "....\u0301", "….\u0301"},
      {"accented second hyphen", "a--\u0308", "a--\u0308"},
      {"accented hyphen after a spaced pair", "a -- \u0308b", "a — \u0308b"},
      {"accented dot in the middle", "a.\u0301..", "a.\u0301.."},
      {"dots after an accented letter", "e\u0301...", "e\u0301…"},
  };
  // Both functions must agree here because no row holds a quote, a code span or an address.
  for (const auto& c : cases) {
    EXPECT_EQ(Typographer::refine(c.input), c.expected) << c.name;
    EXPECT_EQ(Typographer::refinePlain(c.input), c.expected) << c.name;
  }
}

TEST(Typographer, CurlsQuotesAndApostrophes) {
  // A quote's form depends on what precedes it and on whether one is open. After a digit with none
  // open, as in 5'9", it stays straight, but in "Take 5" the open quote wins and it closes. An
  // apostrophe before a year turns the opening way because it follows a space.
  const Case cases[] = {
      {"quoted phrase, comma after", "\"Hello,\" she said", "“Hello,” she said"},
      {"quoted phrase in parentheses", "(\"quoted\")", "(“quoted”)"},
      {"apostrophe between letters", "don't", "don’t"},
      {"abbreviated year", "back in '99", "back in ‘99"},
      {"height keeps straight quotes", "5'9\" tall", "5'9\" tall"},
      {"a number closes an open quote", "\"Take 5\"", "“Take 5”"},
      {"fraction is a number", "½\" pipe", "½\" pipe"},
      {"single quotes", "say 'hi' now", "say ‘hi’ now"},
      {"apostrophes inside a quoted word", "'rock'n'roll'", "‘rock’n’roll’"},
      {"nested quotes", "\"She said 'hi'\"", "“She said ‘hi’”"},
      {"quote after an em dash", "word—\"quote\"", "word—“quote”"},
      {"quote after a slash", "and/\"or\"", "and/“or”"},
      {"after no-break space", "\u00A0\"x\"", "\u00A0“x”"},
      {"decomposed letter before an apostrophe", "cafe\u0301's", "cafe\u0301’s"},
      {"quote with a combining mark is left alone", "\"\u0301x", "\"\u0301x"},
      {"lone apostrophe", "'", "’"},
      {"lone double quote opens", "\"", "“"},
  };
  // No row has dots, hyphens or spaces to refine, so the full pass must give the same text as the
  // quotes step alone.
  for (const auto& c : cases) {
    EXPECT_EQ(Typographer::curlyQuotes(c.input), c.expected) << c.name;
    EXPECT_EQ(Typographer::refine(c.input), c.expected) << c.name;
  }
}

TEST(Typographer, LeavesCodeSpansAndWebAddressesAsWritten) {
  const Case cases[] = {
      {"code span", "`a \"b\" -- c...` and \"d\"", "`a \"b\" -- c...` and “d”"},
      {"unclosed backtick", "Unclosed `code \"x\" -- y", "Unclosed `code \"x\" -- y"},
      {"address up to white space", "see https://x.com/a--b?q=\"x\" now -- ok",
       "see https://x.com/a--b?q=\"x\" now—ok"},
      {"address up to a parenthesis", "(https://x.com/'a') \"q\"", "(https://x.com/'a') “q”"},
      {"plain http address", "http://x.org/... done...", "http://x.org/... done…"},
      {"address at the end", "go to https://x.com/--", "go to https://x.com/--"},
      {"address inside a word", "xhttps://a--b c--d", "xhttps://a--b c—d"},
      {"capital scheme is prose", "HTTPS://a--b", "HTTPS://a—b"},
      {"http without slashes is prose", "http is old -- yes", "http is old—yes"},
      {"quotes restart after a code span", "`x`'y'", "`x`‘y’"},
      {"quotes inside an address stay", "http://x.org'y'", "http://x.org'y'"},
      {"prose after an address", "https://x.org\t'y'", "https://x.org\t‘y’"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Typographer::refine(c.input), c.expected) << c.name;
  }
}

}  // namespace typographer_tests
