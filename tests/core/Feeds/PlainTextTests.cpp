/*
 * Checks how HTML from feeds becomes short plain text, mostly through tables of input and expected
 * output. fromHTML turns some tags into line feeds or bullets and drops the rest, folds blanks,
 * decodes entities once the markup is gone, then trims and cuts to a limit. decodeEntities is also
 * tested alone, since its rules on which references to leave untouched are easier to see there.
 * The last table uses very long input to guard the running time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Feeds/PlainText.hpp"

namespace plain_text_tests {

using namespace sundrelane;

namespace {

struct Case {
  const char* name;
  std::string html;
  std::string expected;
  // Rows that give no limit get one far above the length of their texts, so cutting plays no part
  // in them.
  std::size_t limit = 4000;
};

// Reserving the full size first spares repeated growth when the pieces number in the tens of
// thousands.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// The order of steps shows in the results. Tags go before entities are decoded, so "&lt;b&gt;"
// ends as visible text and is not removed as a tag. Decoding is a single pass, so "&amp;lt;" stops
// at "&lt;".
TEST(PlainText, FromHTMLTable) {
  // A script block loses its content only when opener and closer share a line, and it leaves a
  // blank behind ("a b"); a plain tag leaves nothing ("ab"). In "1 < 2 and 3 > 2 done" the stretch
  // from "<" to ">" is taken for a tag, and the two blanks around it fold into one.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"only tags and blanks", "<p> </p>\n <div>\t</div>  <br/>", ""},
      {"plain text stays", "Hello, world", "Hello, world"},
      {"list becomes bullets", "<ul><li>One</li><li>Two</li></ul>", "\u2022 One\n\u2022 Two"},
      {"list item with attributes", "<LI class=\"x\">One</LI>", "\u2022 One"},
      {"br forms", "a<br>b<br/>c<br />d<BR>e<Br  />f", "a\nb\nc\nd\ne\nf"},
      {"br with a line break inside", "a<br\n/>b", "a\nb"},
      {"block ends", "<p>a</p><div>b</div><h1>c</h1><h6>d</h6><table><tr><td>e</td></tr></table>",
       "a\nb\nc\nd\ne"},
      {"h7 is no heading", "a</h7>b", "ab"},
      {"five blank lines fold to one empty line", "a\n\n\n\n\n\nb", "a\n\nb"},
      {"paragraphs keep one empty line", "<p>a</p>\n\n<p>b</p>", "a\n\nb"},
      {"script on one line goes with its content", "a<script>var x = 1;</script>b", "a b"},
      {"script with attributes, upper case", "a<SCRIPT type=\"text/javascript\">x()</Script>b", "a b"},
      {"script over several lines keeps its text", "a<script>\nvar x = 1;\n</script>b", "a\nvar x = 1;\nb"},
      {"shortest script match", "<script>1</script>keep<script>2</script>", "keep"},
      {"style and head", "<head><title>T</title></head><style>p{}</style>Body", "Body"},
      {"script opener without closer on its line", "<script>a\n</script><script>b</script>c", "a\nc"},
      {"comment", "a<!-- hidden -->b", "a b"},
      {"empty comment", "a<!---->b", "a b"},
      {"comment over lines is read as one tag", "a<!-- x\ny -->b", "ab"},
      {"escaped markup stays as text", "&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
      {"lone less-than swallows up to a later greater-than", "1 < 2 and 3 > 2 done", "1 2 done"},
      {"lone less-than without greater-than stays", "1 < 2", "1 < 2"},
      {"two nbsp before a word", "&nbsp;&nbsp;Word", "Word"},
      {"no-break spaces and tabs fold", "a\u00A0\u00A0\t b", "a b"},
      {"space around line feeds goes", "a \n b", "a\nb"},
      {"entities after tags are decoded", "<p>Fish &amp; chips</p>", "Fish & chips"},
      {"double escape decodes once", "&amp;lt;", "&lt;"},
      {"a decoded ampersand starts no new reference", "&#38;#39;", "&#39;"},
      {"trailing whitespace and newlines trimmed", "\n\n  text  \n\n", "text"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainText::fromHTML(c.html, c.limit), c.expected) << c.name;
}

TEST(PlainText, CutsAtTheLimitInCharacters) {
  const std::string exact(300, 'a');
  // The limit counts whole user-visible characters, so "e" with a combining accent is one. The
  // ellipsis comes on top of the limit. In the trimmed case the first 300 characters are 299
  // letters and a blank; the blank goes before the ellipsis is added.
  const std::vector<Case> cases = {
      {"exactly the limit", exact, exact, 300},
      {"one over", exact + "b", exact + "\u2026", 300},
      {"cut piece is trimmed", std::string(299, 'a') + " bbb", std::string(299, 'a') + "\u2026", 300},
      {"characters, not bytes", repeated("\u00E9", 5), repeated("\u00E9", 5), 5},
      {"a cluster counts once", repeated("e\u0301", 5) + "x", repeated("e\u0301", 5) + "\u2026", 5},
      {"emoji with modifiers count once", repeated("\U0001F44D\U0001F3FD", 3), repeated("\U0001F44D\U0001F3FD", 3), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainText::fromHTML(c.html, c.limit), c.expected) << c.name;
}

TEST(PlainText, DecodeEntitiesTable) {
  // A reference that is not understood stays as typed: names in capitals, an upper-case X, a
  // missing semicolon, surrogates and values above 0x10FFFF. 4294967296 is 2 to the power 32,
  // which would wrap to 0 in 32 bits, so the number must be checked for overflow while it is read.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"&nbsp;", " "},
      {"&lt;&gt;&quot;&#39;&apos;", "<>\"''"},
      {"&rsquo;&lsquo;&rdquo;&ldquo;", "\u2019\u2018\u201D\u201C"},
      {"&ndash;&mdash;&hellip;", "\u2013\u2014\u2026"},
      {"&NBSP;", "&NBSP;"},
      {"&#8217;", "\u2019"},
      {"&#x2019;", "\u2019"},
      {"&#x2019;&#X2019;", "\u2019&#X2019;"},
      {"&#xD800;", "&#xD800;"},
      {"&#55296;", "&#55296;"},
      {"&#x110000;", "&#x110000;"},
      {"&#x10FFFF;", "\U0010FFFF"},
      {"&#4294967296;", "&#4294967296;"},
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"&#0065;", "A"},
      {"&#65", "&#65"},
      {"&#;", "&#;"},
      {"&amp;amp;", "&amp;"},
      {"&amp;#65;", "&#65;"},
      {"&copy;", "&copy;"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(PlainText::decodeEntities(text), expected) << text;
}

TEST(PlainText, KeepsNulFromAReference) {
  const std::string decoded = PlainText::decodeEntities("a&#0;b");
  // The length is given because building a string from a plain literal would stop at the NUL.
  // Below, "a", NUL, "b", a line feed and "tail" make 8.
  EXPECT_EQ(decoded, std::string("a\0b", 3));
  EXPECT_EQ(PlainText::fromHTML("<p>a&#0;b</p> tail", 100), std::string("a\0b\ntail", 8));
}

TEST(PlainText, HostileShapesFinish) {
  // Openers without closers on one long line, and "<" without any ">": each of these made a pattern
  // search walk the rest of the text again for every opener.
  const std::size_t times = 50'000;
  // A search that rescans the rest for each of 50,000 openers needs over a billion steps. No time
  // is asserted, so such a slowdown shows as a very long run and not as a failed comparison.
  const std::vector<Case> cases = {
      {"script openers", repeated("<script>", times) + "\n</script>", "", 10},
      {"comment openers", repeated("<!--", times) + "x", "<!--<!-\u2026", 7},
      {"less-than signs", repeated("<", times) + "x", "<<<<<<<\u2026", 7},
      {"list openers", repeated("<li", times), "<li<li<\u2026", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainText::fromHTML(c.html, c.limit), c.expected) << c.name;
}

}  // namespace plain_text_tests
