/*
 * Checks the inline Markdown parser, the two renderers and the StyledText they return. Most tests
 * are tables: expectMarkup() runs each input through the given function, turns the styled runs
 * back into readable tags with markup() and compares the strings. Random and very long inputs have
 * no expected text, so expectWellFormed() checks the structure of their result and the links it
 * may carry. parseInline() keeps addresses as attributes, render() writes them into the text and
 * leaves no link, and renderWithPageLinks() adds links for [[...]] references only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Platform/Text.hpp"
#include "Records/SafeMarkdown.hpp"
#include "Records/StyledText.hpp"

namespace safe_markdown_tests {

using namespace sundrelane;

namespace {

// Styled text written as light HTML-like markup so that tables of cases read at a glance: <a href="...">,
// <img src="...">, <em>, <strong>, <del> and <code> around the styled stretches; the text itself unescaped.
// Tags that stay on from one run to the next stay open, and of the tags that open together the one that lasts
// longest opens first, so nesting comes out as CommonMark writes it.
std::string markup(const StyledText& styled) {
  // Two tags are equal when their opening texts are. The address is part of that text, so
  // neighbouring links to different places count as different tags and the first is closed before
  // the second opens.
  struct Tag {
    std::string open;
    std::string close;
    bool operator==(const Tag& other) const { return open == other.open; }
  };
  // The order of these lines settles ties: the sort below is stable, so of two tags that last
  // equally long the one listed here first ends up outside. That is why "***foo***" gives <em>
  // around <strong>.
  const auto tagsOf = [](const TextAttributes& a) {
    std::vector<Tag> tags;
    if (a.link) tags.push_back({"<a href=\"" + *a.link + "\">", "</a>"});
    if (a.imageURL) tags.push_back({"<img src=\"" + *a.imageURL + "\">", "</img>"});
    if (a.emphasis) tags.push_back({"<em>", "</em>"});
    if (a.strong) tags.push_back({"<strong>", "</strong>"});
    if (a.strikethrough) tags.push_back({"<del>", "</del>"});
    if (a.code) tags.push_back({"<code>", "</code>"});
    return tags;
  };
  const auto contains = [](const std::vector<Tag>& tags, const Tag& tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
  };
  // Counts how many runs in a row, starting at `from`, carry the tag. In "***foo** bar*" the first
  // run has emphasis for two runs and strong for one.
  const auto lastingRuns = [&](std::size_t from, const Tag& tag) {
    std::size_t end = from;
    while (end < styled.runs.size() && contains(tagsOf(styled.runs[end].attributes), tag)) ++end;
    return end - from;
  };
  std::string out;
  std::vector<Tag> open;
  for (std::size_t i = 0; i < styled.runs.size(); ++i) {
    const StyledRun& run = styled.runs[i];
    std::vector<Tag> wanted = tagsOf(run.attributes);
    // Longest first, so a tag that ends early lies inside the others and can be closed without
    // touching them.
    std::stable_sort(wanted.begin(), wanted.end(),
                     [&](const Tag& a, const Tag& b) { return lastingRuns(i, a) > lastingRuns(i, b); });
    // Finds how many of the open tags, counted from the outermost, are still wanted. Once one has
    // ended, the tags inside it have to be closed too, even if they go on; the loop after the
    // closing opens them again.
    std::size_t keep = 0;
    while (keep < open.size() && contains(wanted, open[keep])) ++keep;
    // Closes from the innermost tag outwards, so the output stays properly nested.
    while (open.size() > keep) {
      out += open.back().close;
      open.pop_back();
    }
    // `wanted` also lists the tags that stayed open, so those are skipped here.
    for (const Tag& tag : wanted)
      if (!contains(open, tag)) {
        out += tag.open;
        open.push_back(tag);
      }
    out += styled.slice(run);
  }
  // Closes what the last run left open.
  while (!open.empty()) {
    out += open.back().close;
    open.pop_back();
  }
  return out;
}

struct Case {
  std::string markdown;
  std::string expected;
};

void expectMarkup(const std::vector<Case>& cases, const std::function<StyledText(std::string_view)>& convert) {
  // A failed row does not end the loop, so one run of the test reports all wrong rows.
  for (const Case& c : cases) EXPECT_EQ(markup(convert(c.markdown)), c.expected) << "input: " << c.markdown;
}

// Gives the table tests a parser to pass as `convert`, next to the two renderers.
StyledText parse(std::string_view markdown) { return SafeMarkdown::parseInline(markdown); }

// The invariant every StyledText keeps, plus what the renderers promise about links.
enum class Links { none, pageLinksOnly, any };

// Checks one result from start to end; `links` tells which addresses may remain. A failed ASSERT
// leaves only this function and not the calling test, so a caller that wants to stop has to ask
// for failures itself.
void expectWellFormed(const StyledText& styled, Links links, const std::string& input) {
  // Prints the length and not the text, since some inputs are tens of thousands of bytes long.
  SCOPED_TRACE(::testing::Message() << "input of " << input.size() << " bytes");
  ASSERT_TRUE(Text::isValidUTF8(styled.text));
  // Empty text has no runs, and text without any style still has one.
  EXPECT_EQ(styled.runs.empty(), styled.text.empty());
  std::size_t next = 0;
  for (std::size_t i = 0; i < styled.runs.size(); ++i) {
    const StyledRun& run = styled.runs[i];
    // Each run starts where the one before it ended, so there is neither a gap nor an overlap.
    ASSERT_EQ(run.start, next);
    ASSERT_GT(run.length, 0u);
    // Neighbours with equal attributes should have been joined into one run.
    if (i > 0) {
      EXPECT_NE(run.attributes, styled.runs[i - 1].attributes);
    }
    // In UTF-8 the bytes after the first one of a character have the form 10xxxxxx. For "é" (C3
    // A9), a run starting at A9 would give A9 & C0 = 80 and fail.
    ASSERT_NE(static_cast<unsigned char>(styled.text[run.start]) & 0xC0, 0x80) << "run starts inside a scalar";
    next = run.end();
    // Only the bare parser may leave image addresses; both renderers have to write them into the
    // text.
    if (links != Links::any) {
      EXPECT_FALSE(run.attributes.imageURL.has_value());
    }
    if (links == Links::none) {
      EXPECT_FALSE(run.attributes.link.has_value());
    }
    if (links == Links::pageLinksOnly && run.attributes.link) {
      EXPECT_TRUE(run.attributes.link->starts_with("orvik-page:")) << *run.attributes.link;
    }
  }
  // Together with the check of each start, this shows that the runs cover the text to its last
  // byte.
  EXPECT_EQ(next, styled.text.size());
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

}  // namespace

// ---- The parser against CommonMark's inline examples ----
// Expectations follow CommonMark (and GitHub's strikethrough) with this renderer's own choices: spaces and
// line breaks stay as written, so a hard break is a line break; nested emphasis of one kind is one style;
// inline HTML is plain text; a link with an empty address is no link.

TEST(SafeMarkdownParse, BackslashEscapesFollowCommonMark) {
  // A backslash disappears before ASCII punctuation and stays before anything else, such as a
  // letter, a digit, a tab or "φ". Before a line break it disappears and the break stays. Code
  // spans, tags and autolinks take it literally: "find=\*" keeps its backslash in the shown text,
  // while the address has it as %5C. A link address in parentheses does unescape, so /bar\*
  // becomes /bar*.
  expectMarkup(
      {
          {R"(\!\"\#\$\%\&\'\(\)\*\+\,\-\.\/\:\;\<\=\>\?\@\[\\\]\^\_\`\{\|\}\~)",
           R"(!"#$%&'()*+,-./:;<=>?@[\]^_`{|}~)"},
          {"\\\t\\A\\a\\ \\3\\φ\\«", "\\\t\\A\\a\\ \\3\\φ\\«"},
          {"\\*not emphasized*\n\\<br/> not a tag\n\\[not a link](/foo)\n\\`not code`\n1\\. not a list\n"
           "\\* not a list\n\\# not a heading\n\\[foo]: /url \"not a reference\"\n\\&ouml; not a character entity",
           "*not emphasized*\n<br/> not a tag\n[not a link](/foo)\n`not code`\n1. not a list\n* not a list\n"
           "# not a heading\n[foo]: /url \"not a reference\"\n&ouml; not a character entity"},
          {"\\\\*emphasis*", "\\<em>emphasis</em>"},
          {"foo\\\nbar", "foo\nbar"},
          {"foo\\\r\nbar", "foo\r\nbar"},
          {"`` \\[\\` ``", "<code>\\[\\`</code>"},
          {"<https://example.com?find=\\*>",
           "<a href=\"https://example.com?find=%5C*\">https://example.com?find=\\*</a>"},
          {"<a href=\"/bar\\/)\">", "<a href=\"/bar\\/)\">"},
          {"[foo](/bar\\* \"ti\\*tle\")", "<a href=\"/bar*\">foo</a>"},
          {"foo\\", "foo\\"},
      },
      parse);
}

// References are resolved in text and in link addresses, but not in code spans or tags. In an
// address the result is percent-encoded as UTF-8, so &ouml; becomes %C3%B6.
TEST(SafeMarkdownParse, EntityAndNumericReferencesFollowCommonMark) {
  // Zero, surrogates and numbers beyond Unicode become U+FFFD: 1114112 is 0x110000, one past the
  // last code point. 87654321 has eight digits where seven are allowed, so it stays as written, as
  // do unknown names and names without a semicolon. A resolved character is plain text and never
  // markup: &#42;foo&#42; gives asterisks without emphasis, and &quot; does not open a link title.
  expectMarkup(
      {
          {"&nbsp; &amp; &copy; &AElig; &Dcaron;\n&frac34; &HilbertSpace; &DifferentialD;\n"
           "&ClockwiseContourIntegral; &ngE;",
           "\u00A0 & © Æ Ď\n¾ ℋ ⅆ\n∲ ≧̸"},
          {"&#35; &#1234; &#992; &#0;", "# Ӓ Ϡ \uFFFD"},
          {"&#X22; &#XD06; &#xcab;", "\" ആ ಫ"},
          {"&#1114112; &#xD800; &#x10FFFF;", "\uFFFD \uFFFD \U0010FFFF"},
          {"&nbsp &x; &#; &#x;\n&#87654321;\n&#abcdef0;\n&ThisIsNotDefined; &hi?;",
           "&nbsp &x; &#; &#x;\n&#87654321;\n&#abcdef0;\n&ThisIsNotDefined; &hi?;"},
          {"&copy", "&copy"},
          {"&MadeUpEntity;", "&MadeUpEntity;"},
          {"<a href=\"&ouml;&ouml;.html\">", "<a href=\"&ouml;&ouml;.html\">"},
          {"[foo](/f&ouml;&ouml; \"f&ouml;&ouml;\")", "<a href=\"/f%C3%B6%C3%B6\">foo</a>"},
          {"`f&ouml;&ouml;`", "<code>f&ouml;&ouml;</code>"},
          {"&#42;foo&#42;\n*foo*", "*foo*\n<em>foo</em>"},
          {"&#42; foo\n\n* foo", "* foo\n\n* foo"},
          {"foo&#10;&#10;bar", "foo\n\nbar"},
          {"&#9;foo", "\tfoo"},
          {"[a](url &quot;tit&quot;)", "[a](url \"tit\")"},
          {"AT&T &zz9;", "AT&T &zz9;"},
      },
      parse);
}

// A span opened by a number of backticks ends at the next run of exactly that number. One space is
// dropped at each end, but only if both ends have one and the content is more than spaces: "` a`"
// keeps its space. Line breaks and U+00A0 do not count as such spaces.
TEST(SafeMarkdownParse, CodeSpansFollowCommonMarkButKeepLineBreaks) {
  // Code binds tighter than emphasis and link brackets, so in "*foo`*`" the first asterisk finds
  // no partner. A tag or autolink that starts before the backtick wins over it. An opening run
  // without a partner is text: in "a ``` b ` c `` d ` e" the three backticks stay, and the single
  // ones pair up across the double.
  expectMarkup(
      {
          {"`foo`", "<code>foo</code>"},
          {"`` foo ` bar ``", "<code>foo ` bar</code>"},
          {"` `` `", "<code>``</code>"},
          {"`  ``  `", "<code> `` </code>"},
          {"` a`", "<code> a</code>"},
          {"`\u00A0b\u00A0`", "<code>\u00A0b\u00A0</code>"},
          {"` `\n`  `", "<code> </code>\n<code>  </code>"},
          {"``\nfoo\nbar  \nbaz\n``", "<code>\nfoo\nbar  \nbaz\n</code>"},
          {"`foo\\`bar`", "<code>foo\\</code>bar`"},
          {"``foo`bar``", "<code>foo`bar</code>"},
          {"` foo `` bar `", "<code>foo `` bar</code>"},
          {"*foo`*`", "*foo<code>*</code>"},
          {"[not a `link](/foo`)", "[not a <code>link](/foo</code>)"},
          {"`<a href=\"`\">`", "<code><a href=\"</code>\">`"},
          {"<a href=\"`\">`", "<a href=\"`\">`"},
          {"`<https://foo.bar.`baz>`", "<code><https://foo.bar.</code>baz>`"},
          {"<https://foo.bar.`baz>`", "<a href=\"https://foo.bar.%60baz\">https://foo.bar.`baz</a>`"},
          {"```foo``", "```foo``"},
          {"`foo", "`foo"},
          {"`foo``bar``", "`foo<code>bar</code>"},
          {"a ``` b ` c `` d ` e", "a ``` b <code>c `` d</code> e"},
      },
      parse);
}

// Whether a marker can open or close depends on its neighbours. In a*"foo"* the first asterisk
// stands between a letter and punctuation, so it cannot open. U+00A0 counts as a space, and signs
// such as £ and € count as punctuation.
TEST(SafeMarkdownParse, EmphasisFollowsTheDelimiterRunRules) {
  // Underscores inside a word do nothing, so 5_6_78 stays while 5*6*78 is emphasized. In
  // "*foo**bar*" the inner run could both open and close, and lengths 1 and 2 add up to 3, so it
  // does not pair and stays as text. In "foo******bar*********baz" six asterisks on each side make
  // three layers of strong, shown as one, and three asterisks are left over. Code spans, links,
  // autolinks and tags are found before emphasis and hide the markers inside them.
  expectMarkup(
      {
          {"*foo bar*", "<em>foo bar</em>"},
          {"a * foo bar*", "a * foo bar*"},
          {"a*\"foo\"*", "a*\"foo\"*"},
          {"*\u00A0a\u00A0*", "*\u00A0a\u00A0*"},
          {"*$*alpha.\n\n*£*bravo.\n\n*€*charlie.", "*$*alpha.\n\n*£*bravo.\n\n*€*charlie."},
          {"foo*bar*", "foo<em>bar</em>"},
          {"5*6*78", "5<em>6</em>78"},
          {"_foo bar_", "<em>foo bar</em>"},
          {"_ foo bar_", "_ foo bar_"},
          {"a_\"foo\"_", "a_\"foo\"_"},
          {"foo_bar_", "foo_bar_"},
          {"5_6_78", "5_6_78"},
          {"пристаням_стремятся_", "пристаням_стремятся_"},
          {"aa_\"bb\"_cc", "aa_\"bb\"_cc"},
          {"foo-_(bar)_", "foo-<em>(bar)</em>"},
          {"_foo*", "_foo*"},
          {"*foo bar *", "*foo bar *"},
          {"*foo bar\n*", "*foo bar\n*"},
          {"*(*foo)", "*(*foo)"},
          {"*(*foo*)*", "<em>(foo)</em>"},
          {"*foo*bar", "<em>foo</em>bar"},
          {"_foo bar _", "_foo bar _"},
          {"_(_foo)", "_(_foo)"},
          {"_(_foo_)_", "<em>(foo)</em>"},
          {"_foo_bar", "_foo_bar"},
          {"_пристаням_стремятся", "_пристаням_стремятся"},
          {"_foo_bar_baz_", "<em>foo_bar_baz</em>"},
          {"_(bar)_.", "<em>(bar)</em>."},
          {"*foo [bar](/url)*", "<em>foo <a href=\"/url\">bar</a></em>"},
          {"*foo\nbar*", "<em>foo\nbar</em>"},
          {"_foo __bar__ baz_", "<em>foo <strong>bar</strong> baz</em>"},
          {"_foo _bar_ baz_", "<em>foo bar baz</em>"},
          {"__foo_ bar_", "<em>foo bar</em>"},
          {"*foo *bar**", "<em>foo bar</em>"},
          {"*foo **bar** baz*", "<em>foo <strong>bar</strong> baz</em>"},
          {"*foo**bar**baz*", "<em>foo<strong>bar</strong>baz</em>"},
          {"*foo**bar*", "<em>foo**bar</em>"},
          {"***foo** bar*", "<em><strong>foo</strong> bar</em>"},
          {"*foo **bar***", "<em>foo <strong>bar</strong></em>"},
          {"*foo**bar***", "<em>foo<strong>bar</strong></em>"},
          {"foo***bar***baz", "foo<em><strong>bar</strong></em>baz"},
          {"foo******bar*********baz", "foo<strong>bar</strong>***baz"},
          {"*foo **bar *baz* bim** bop*", "<em>foo <strong>bar baz bim</strong> bop</em>"},
          {"*foo [*bar*](/url)*", "<em>foo <a href=\"/url\">bar</a></em>"},
          {"** is not an empty emphasis", "** is not an empty emphasis"},
          {"**** is not an empty strong emphasis", "**** is not an empty strong emphasis"},
          {"__ is not an empty emphasis", "__ is not an empty emphasis"},
          {"____ is not an empty strong emphasis", "____ is not an empty strong emphasis"},
          {"foo ***", "foo ***"},
          {"foo *\\**", "foo <em>*</em>"},
          {"foo *_*", "foo <em>_</em>"},
          {"foo *****", "foo *****"},
          {"foo **\\***", "foo <strong>*</strong>"},
          {"foo **_**", "foo <strong>_</strong>"},
          {"**foo*", "*<em>foo</em>"},
          {"*foo**", "<em>foo</em>*"},
          {"***foo**", "*<strong>foo</strong>"},
          {"****foo*", "***<em>foo</em>"},
          {"**foo***", "<strong>foo</strong>*"},
          {"*foo****", "<em>foo</em>***"},
          {"foo ___", "foo ___"},
          {"foo _\\__", "foo <em>_</em>"},
          {"foo _*_", "foo <em>*</em>"},
          {"foo _____", "foo _____"},
          {"foo __\\___", "foo <strong>_</strong>"},
          {"foo __*__", "foo <strong>*</strong>"},
          {"__foo_", "_<em>foo</em>"},
          {"_foo__", "<em>foo</em>_"},
          {"___foo__", "_<strong>foo</strong>"},
          {"____foo_", "___<em>foo</em>"},
          {"__foo___", "<strong>foo</strong>_"},
          {"_foo____", "<em>foo</em>___"},
          {"*_foo_*", "<em>foo</em>"},
          {"_*foo*_", "<em>foo</em>"},
          {"****foo****", "<strong>foo</strong>"},
          {"____foo____", "<strong>foo</strong>"},
          {"******foo******", "<strong>foo</strong>"},
          {"***foo***", "<em><strong>foo</strong></em>"},
          {"_____foo_____", "<em><strong>foo</strong></em>"},
          {"*foo _bar* baz_", "<em>foo _bar</em> baz_"},
          {"*foo __bar *baz bim__ bam*", "<em>foo <strong>bar *baz bim</strong> bam</em>"},
          {"**foo **bar baz**", "**foo <strong>bar baz</strong>"},
          {"*foo *bar baz*", "*foo <em>bar baz</em>"},
          {"*[bar*](/url)", "*<a href=\"/url\">bar*</a>"},
          {"_foo [bar_](/url)", "_foo <a href=\"/url\">bar_</a>"},
          {"*<img src=\"foo\" title=\"*\"/>", "*<img src=\"foo\" title=\"*\"/>"},
          {"**<a href=\"**\">", "**<a href=\"**\">"},
          {"__<a href=\"__\">", "__<a href=\"__\">"},
          {"*a `*`*", "<em>a <code>*</code></em>"},
          {"_a `_`_", "<em>a <code>_</code></em>"},
          {"**a<https://foo.bar/?q=**>", "**a<a href=\"https://foo.bar/?q=**\">https://foo.bar/?q=**</a>"},
          {"__a<https://foo.bar/?q=__>", "__a<a href=\"https://foo.bar/?q=__\">https://foo.bar/?q=__</a>"},
      },
      parse);
}

// The neighbour rules for single markers hold for double ones too, including the stricter
// treatment of underscores inside words.
TEST(SafeMarkdownParse, StrongEmphasisFollowsTheDelimiterRunRules) {
  // Strong inside strong adds nothing: "__foo, __bar__, baz__" is a single run. The same holds
  // across a layer of emphasis, where "bar baz" with the line after it stays one run. In "***foo*
  // bar**" strong lasts for two runs and emphasis for one, so markup() writes <strong> outside
  // although it lists <em> first.
  expectMarkup(
      {
          {"**foo bar**", "<strong>foo bar</strong>"},
          {"** foo bar**", "** foo bar**"},
          {"a**\"foo\"**", "a**\"foo\"**"},
          {"foo**bar**", "foo<strong>bar</strong>"},
          {"__foo bar__", "<strong>foo bar</strong>"},
          {"__ foo bar__", "__ foo bar__"},
          {"__\nfoo bar__", "__\nfoo bar__"},
          {"a__\"foo\"__", "a__\"foo\"__"},
          {"foo__bar__", "foo__bar__"},
          {"5__6__78", "5__6__78"},
          {"пристаням__стремятся__", "пристаням__стремятся__"},
          {"__foo, __bar__, baz__", "<strong>foo, bar, baz</strong>"},
          {"foo-__(bar)__", "foo-<strong>(bar)</strong>"},
          {"**foo bar **", "**foo bar **"},
          {"**(**foo)", "**(**foo)"},
          {"*(**foo**)*", "<em>(<strong>foo</strong>)</em>"},
          {"**Gomphocarpus (*Gomphocarpus physocarpus*, syn.\n*Asclepias physocarpa*)**",
           "<strong>Gomphocarpus (<em>Gomphocarpus physocarpus</em>, syn.\n<em>Asclepias physocarpa</em>)</strong>"},
          {"**foo \"*bar*\" foo**", "<strong>foo \"<em>bar</em>\" foo</strong>"},
          {"**foo**bar", "<strong>foo</strong>bar"},
          {"__foo bar __", "__foo bar __"},
          {"__(__foo)", "__(__foo)"},
          {"_(__foo__)_", "<em>(<strong>foo</strong>)</em>"},
          {"__foo__bar", "__foo__bar"},
          {"__пристаням__стремятся", "__пристаням__стремятся"},
          {"__foo__bar__baz__", "<strong>foo__bar__baz</strong>"},
          {"__(bar)__.", "<strong>(bar)</strong>."},
          {"**foo [bar](/url)**", "<strong>foo <a href=\"/url\">bar</a></strong>"},
          {"**foo\nbar**", "<strong>foo\nbar</strong>"},
          {"__foo _bar_ baz__", "<strong>foo <em>bar</em> baz</strong>"},
          {"__foo __bar__ baz__", "<strong>foo bar baz</strong>"},
          {"____foo__ bar__", "<strong>foo bar</strong>"},
          {"**foo **bar****", "<strong>foo bar</strong>"},
          {"**foo *bar* baz**", "<strong>foo <em>bar</em> baz</strong>"},
          {"**foo*bar*baz**", "<strong>foo<em>bar</em>baz</strong>"},
          {"***foo* bar**", "<strong><em>foo</em> bar</strong>"},
          {"**foo *bar***", "<strong>foo <em>bar</em></strong>"},
          {"**foo *bar **baz**\nbim* bop**", "<strong>foo <em>bar baz\nbim</em> bop</strong>"},
          {"**foo [*bar*](/url)**", "<strong>foo <a href=\"/url\"><em>bar</em></a></strong>"},
      },
      parse);
}

// Opening and closing runs need the same length, one or two tildes; "~~foo~" and runs of three
// stay as text.
TEST(SafeMarkdownParse, StrikethroughTakesOneOrTwoMatchingTildes) {
  // In "about ~5 minutes to ~10" both tildes follow a space and precede a digit, so both could
  // only open and neither closes. With spaces on both sides, as in "a ~~ b ~~", the first run
  // cannot open.
  expectMarkup(
      {
          {"~~Hi~~ Hello, ~there~ world!", "<del>Hi</del> Hello, <del>there</del> world!"},
          {"This will ~~~not~~~ strike.", "This will ~~~not~~~ strike."},
          {"~~foo~", "~~foo~"},
          {"~foo~~", "~foo~~"},
          {"about ~5 minutes to ~10", "about ~5 minutes to ~10"},
          {"~~**bold** gone~~", "<del><strong>bold</strong> gone</del>"},
          {"a ~~ b ~~", "a ~~ b ~~"},
      },
      parse);
}

// An address ends at white space unless it stands in angle brackets, and parentheses in it have to
// balance or be escaped. A title is checked and then dropped, but a malformed one undoes the whole
// link. U+00A0 does not separate address and title, so it joins the address as %C2%A0. An existing
// escape such as %20 is kept and not encoded twice.
TEST(SafeMarkdownParse, InlineLinksFollowCommonMark) {
  // A link without a label leaves nothing, because an empty text gets no run. Links do not nest:
  // the inner one wins and the outer brackets stay as text. References such as [foo][bar] stay
  // text as well. Schemes are not filtered, so a javascript: address comes back as a link
  // attribute; code that must not get such links has to use the renderers.
  expectMarkup(
      {
          {"[link](/uri \"title\")", "<a href=\"/uri\">link</a>"},
          {"[link](/uri)", "<a href=\"/uri\">link</a>"},
          {"[](./target.md)", ""},
          {"[link]()", "link"},
          {"[link](<>)", "link"},
          {"[]()", ""},
          {"[link](/my uri)", "[link](/my uri)"},
          {"[link](</my uri>)", "<a href=\"/my%20uri\">link</a>"},
          {"[link](foo\nbar)", "[link](foo\nbar)"},
          {"[link](<foo\nbar>)", "[link](<foo\nbar>)"},
          {"[a](<b)c>)", "<a href=\"b)c\">a</a>"},
          {"[link](<foo\\>)", "[link](<foo>)"},
          {"[a](<b)c\n[a](<b)c>\n[a](<b>c)", "[a](<b)c\n[a](<b)c>\n[a](<b>c)"},
          {"[link](\\(foo\\))", "<a href=\"(foo)\">link</a>"},
          {"[link](foo(and(bar)))", "<a href=\"foo(and(bar))\">link</a>"},
          {"[link](foo(and(bar))", "[link](foo(and(bar))"},
          {"[link](foo\\(and\\(bar\\))", "<a href=\"foo(and(bar)\">link</a>"},
          {"[link](<foo(and(bar)>)", "<a href=\"foo(and(bar)\">link</a>"},
          {"[link](foo\\)\\:)", "<a href=\"foo):\">link</a>"},
          {"[link](#fragment)\n\n[link](https://example.com#fragment)\n\n[link](https://example.com?foo=3#frag)",
           "<a href=\"#fragment\">link</a>\n\n<a href=\"https://example.com#fragment\">link</a>\n\n"
           "<a href=\"https://example.com?foo=3#frag\">link</a>"},
          {"[link](foo\\bar)", "<a href=\"foo%5Cbar\">link</a>"},
          {"[link](foo%20b&auml;)", "<a href=\"foo%20b%C3%A4\">link</a>"},
          {"[link](\"title\")", "<a href=\"%22title%22\">link</a>"},
          {"[link](/url \"title\")\n[link](/url 'title')\n[link](/url (title))",
           "<a href=\"/url\">link</a>\n<a href=\"/url\">link</a>\n<a href=\"/url\">link</a>"},
          {"[link](/url \"title \\\"&quot;\")", "<a href=\"/url\">link</a>"},
          {"[link](/url\u00A0\"title\")", "<a href=\"/url%C2%A0%22title%22\">link</a>"},
          {"[link](/url \"title \"and\" title\")", "[link](/url \"title \"and\" title\")"},
          {"[link](/url 'title \"and\" title')", "<a href=\"/url\">link</a>"},
          {"[link](   /uri\n  \"title\"  )", "<a href=\"/uri\">link</a>"},
          {"[link](/uri\n\n\"title\")", "[link](/uri\n\n\"title\")"},
          {"[link] (/uri)", "[link] (/uri)"},
          {"[link [foo [bar]]](/uri)", "<a href=\"/uri\">link [foo [bar]]</a>"},
          {"[link] bar](/uri)", "[link] bar](/uri)"},
          {"[link [bar](/uri)", "[link <a href=\"/uri\">bar</a>"},
          {"[link \\[bar](/uri)", "<a href=\"/uri\">link [bar</a>"},
          {"[link *foo **bar** `#`*](/uri)",
           "<a href=\"/uri\">link <em>foo <strong>bar</strong> <code>#</code></em></a>"},
          {"[![moon](moon.jpg)](/uri)", "<a href=\"/uri\"><img src=\"moon.jpg\">moon</img></a>"},
          {"[foo [bar](/uri)](/uri)", "[foo <a href=\"/uri\">bar</a>](/uri)"},
          {"[foo *[bar [baz](/uri)](/uri)*](/uri)", "[foo <em>[bar <a href=\"/uri\">baz</a>](/uri)</em>](/uri)"},
          {"*[foo*](/uri)", "*<a href=\"/uri\">foo*</a>"},
          {"[foo *bar](baz*)", "<a href=\"baz*\">foo *bar</a>"},
          {"*foo [bar* baz]", "<em>foo [bar</em> baz]"},
          {"[foo <bar attr=\"](baz)\">", "[foo <bar attr=\"](baz)\">"},
          {"[foo`](/uri)`", "[foo<code>](/uri)</code>"},
          {"[foo<https://example.com/?search=](uri)>",
           "[foo<a href=\"https://example.com/?search=%5D(uri)\">https://example.com/?search=](uri)</a>"},
          {"[foo][bar]\n[foo][]\n[foo]", "[foo][bar]\n[foo][]\n[foo]"},
          {"[a](b)[c](d)", "<a href=\"b\">a</a><a href=\"d\">c</a>"},
          {"[link](javascript:alert\\(1\\))", "<a href=\"javascript:alert(1)\">link</a>"},
      },
      parse);
}

// The alternative text keeps its styles and may contain a link, but a run holds only one image
// address. For an image inside an image the outer address wins, so "![foo ![bar](/url)](/url2)" is
// one run with /url2.
TEST(SafeMarkdownParse, ImagesKeepTheirAlternativeTextAndAddress) {
  // In the row with three brackets the middle pair stays as text because links do not nest, even
  // inside an image. An image without alternative text leaves nothing at all. An escaped bracket
  // or an escaped exclamation mark prevents the image.
  expectMarkup(
      {
          {"![foo](/url \"title\")", "<img src=\"/url\">foo</img>"},
          {"![foo *bar*](train.jpg)", "<img src=\"train.jpg\">foo <em>bar</em></img>"},
          {"![foo ![bar](/url)](/url2)", "<img src=\"/url2\">foo bar</img>"},
          {"![foo [bar](/url)](/url2)", "<img src=\"/url2\">foo <a href=\"/url\">bar</a></img>"},
          {"![[[foo](uri1)](uri2)](uri3)", "<img src=\"uri3\">[<a href=\"uri1\">foo</a>](uri2)</img>"},
          {"My ![foo bar](/path/to/train.jpg  \"title\"   )", "My <img src=\"/path/to/train.jpg\">foo bar</img>"},
          {"![foo](<url>)", "<img src=\"url\">foo</img>"},
          {"![](/url)", ""},
          {"!\\[foo]", "![foo]"},
          {"\\![foo]", "![foo]"},
          {"wow! ![a](b)!", "wow! <img src=\"b\">a</img>!"},
      },
      parse);
}

// A scheme needs at least two characters, so <m:abc> is text while "localhost" in
// <localhost:5001/foo> passes as one. A space anywhere inside the brackets also makes it text.
TEST(SafeMarkdownParse, AutolinksFollowCommonMark) {
  expectMarkup(
      {
          {"<http://foo.bar.baz>", "<a href=\"http://foo.bar.baz\">http://foo.bar.baz</a>"},
          {"<https://foo.bar.baz/test?q=hello&id=22&boolean>",
           "<a href=\"https://foo.bar.baz/test?q=hello&id=22&boolean\">"
           "https://foo.bar.baz/test?q=hello&id=22&boolean</a>"},
          {"<irc://foo.bar:2233/baz>", "<a href=\"irc://foo.bar:2233/baz\">irc://foo.bar:2233/baz</a>"},
          {"<MAILTO:FOO@BAR.BAZ>", "<a href=\"MAILTO:FOO@BAR.BAZ\">MAILTO:FOO@BAR.BAZ</a>"},
          {"<a+b+c:d>", "<a href=\"a+b+c:d\">a+b+c:d</a>"},
          {"<made-up-scheme://foo,bar>", "<a href=\"made-up-scheme://foo,bar\">made-up-scheme://foo,bar</a>"},
          {"<https://../>", "<a href=\"https://../\">https://../</a>"},
          {"<localhost:5001/foo>", "<a href=\"localhost:5001/foo\">localhost:5001/foo</a>"},
          {"<https://foo.bar/baz bim>", "<https://foo.bar/baz bim>"},
          {"<https://example.com/\\[\\>", "<a href=\"https://example.com/%5C%5B%5C\">https://example.com/\\[\\</a>"},
          {"<foo@bar.example.com>", "<a href=\"mailto:foo@bar.example.com\">foo@bar.example.com</a>"},
          {"<foo+special@Bar.baz-bar0.com>",
           "<a href=\"mailto:foo+special@Bar.baz-bar0.com\">foo+special@Bar.baz-bar0.com</a>"},
          {"<foo\\+@bar.example.com>", "<foo+@bar.example.com>"},
          {"<>", "<>"},
          {"< https://foo.bar >", "< https://foo.bar >"},
          {"<m:abc>", "<m:abc>"},
          {"<foo.bar.baz>", "<foo.bar.baz>"},
          {"https://example.com", "https://example.com"},
          {"foo@bar.example.com", "foo@bar.example.com"},
          {"<a@-b.c>", "<a@-b.c>"},
      },
      parse);
}

// Tags, comments, processing instructions, declarations and CDATA are shown as written, yet they
// are still recognized, so the markers inside them cannot start emphasis.
TEST(SafeMarkdownParse, InlineHTMLStaysLiteralAndOutranksEmphasis) {
  // Text that only looks like a tag is read as ordinary text. In <a href="\""> the value ends at
  // the second quote and the tag is malformed, so the backslash acts as an escape and disappears.
  // In <a href='x'title='y'>*b* the missing space spoils the tag, but the emphasis behind it still
  // works. In *<span>*</span> the emphasis closes between the two tags, which stay as text.
  expectMarkup(
      {
          {"<a><bab><c2c>", "<a><bab><c2c>"},
          {"<a/><b2/>", "<a/><b2/>"},
          {"<a  /><b2\ndata=\"foo\" >", "<a  /><b2\ndata=\"foo\" >"},
          {"<a foo=\"bar\" bam = 'baz <em>\"</em>'\n_boolean zoop:33=zoop:33 />",
           "<a foo=\"bar\" bam = 'baz <em>\"</em>'\n_boolean zoop:33=zoop:33 />"},
          {"Foo <responsive-image src=\"foo.jpg\" />", "Foo <responsive-image src=\"foo.jpg\" />"},
          {"<33> <__>", "<33> <__>"},
          {"<a h*#ref=\"hi\">", "<a h*#ref=\"hi\">"},
          {"<a href=\"hi'> <a href=hi'>", "<a href=\"hi'> <a href=hi'>"},
          {"</a></foo >", "</a></foo >"},
          {"</a href=\"foo\">", "</a href=\"foo\">"},
          {"foo <!-- this is a --\ncomment - with hyphens -->", "foo <!-- this is a --\ncomment - with hyphens -->"},
          {"foo <!--> foo -->\n\nfoo <!---> foo -->", "foo <!--> foo -->\n\nfoo <!---> foo -->"},
          {"foo <?php echo $a; ?>", "foo <?php echo $a; ?>"},
          {"foo <!ELEMENT br EMPTY>", "foo <!ELEMENT br EMPTY>"},
          {"foo <![CDATA[>&<]]>", "foo <![CDATA[>&<]]>"},
          {"foo <a href=\"&ouml;\">", "foo <a href=\"&ouml;\">"},
          {"foo <a href=\"\\*\">", "foo <a href=\"\\*\">"},
          {"<a href=\"\\\"\">", "<a href=\"\"\">"},
          {"*<span>*</span>", "<em><span></em></span>"},
          {"*a <!-- * -->*", "<em>a <!-- * --></em>"},
          {"<a href='x'title='y'>*b*", "<a href='x'title='y'><em>b</em>"},
      },
      parse);
}

// Only inline syntax is read, so headings, lists, quotes and indentation come out exactly as they
// went in.
TEST(SafeMarkdownParse, KeepsEverySpaceLineBreakAndBlockMarker) {
  // Two spaces before a line break are kept, and so is the kind of break, \n, \r or \r\n. In
  // "***\n---\n___" the runs have only line ends or the edges of the text beside them, so they can
  // neither open nor close.
  expectMarkup(
      {
          {"foo  \nbaz", "foo  \nbaz"},
          {"foo       \nbaz", "foo       \nbaz"},
          {"foo  \n     bar", "foo  \n     bar"},
          {"*foo  \nbar*", "<em>foo  \nbar</em>"},
          {"*foo\\\nbar*", "<em>foo\nbar</em>"},
          {"`code  \nspan`", "<code>code  \nspan</code>"},
          {"<a href=\"foo  \nbar\">", "<a href=\"foo  \nbar\">"},
          {"  foo  ", "  foo  "},
          {"hello $.;'there", "hello $.;'there"},
          {"Foo χρῆν", "Foo χρῆν"},
          {"Multiple     spaces", "Multiple     spaces"},
          {"# Heading\n## Sub", "# Heading\n## Sub"},
          {"- one\n- two\n\n1. three\n> quote", "- one\n- two\n\n1. three\n> quote"},
          {"    indented code\n\ttab", "    indented code\n\ttab"},
          {"***\n---\n___", "***\n---\n___"},
          {"[foo]: /url \"title\"", "[foo]: /url \"title\""},
          {"a\r\nb\rc\n\n\nd", "a\r\nb\rc\n\n\nd"},
          {"", ""},
      },
      parse);
}

TEST(SafeMarkdownParse, RepairsIllFormedTextAndNull) {
  // The length is passed because a string built from the bare literal would end at the null byte.
  EXPECT_EQ(parse(std::string("a\0b", 3)).text, "a\uFFFDb");
  EXPECT_EQ(parse("a\xFF*b*").text, "a\uFFFDb");
  // 0xC3 announces a second byte that does not follow. Only that one byte is replaced, so the
  // asterisk after it still opens emphasis.
  EXPECT_EQ(markup(parse("\xC3*b*")), "\uFFFD<em>b</em>");
}

// ---- Rendering ----

TEST(SafeMarkdownRender, TidiesLineBreakTagsAndFiveEntitiesOnce) {
  // Each reference is decoded once: &amp;amp; becomes &amp; and goes no further, and &lt;br&gt;
  // gives the text <br> and no line break. Code spans, which the parser leaves alone, get the same
  // treatment here. &nbsp; counts as a space, so in "*a&nbsp;*" the last asterisk cannot close.
  // "<br / >", "<brx>" and an unfinished "<br" are not line breaks and stay.
  expectMarkup(
      {
          {"a<br>b<BR>c<br/>d<br />e<Br \t/>f<bR\n>g", "a\nb\nc\nd\ne\nf\ng"},
          {"a<br / >b <brx> <br", "a<br / >b <brx> <br"},
          {"a&nbsp;b", "a b"},
          {"&lt;b&gt; &quot;q&quot;", "<b> \"q\""},
          {"&amp;amp; and &amp;lt; and AT&amp;T", "&amp; and &lt; and AT&T"},
          {"&amp;copy; &copy; &amp;#42;", "&copy; © &#42;"},
          {"&lt;br&gt;", "<br>"},
          {"`&amp;amp;` `a<br>b`", "<code>&amp;</code> <code>a\nb</code>"},
          {"*a&nbsp;*", "*a *"},
          {"[x](/a&amp;amp;b)", "x (/a&amp;b)"},
      },
      SafeMarkdown::render);
}

TEST(SafeMarkdownRender, ShowsEveryLinkAndImageWithItsAddress) {
  // Each run gets the address in its own style, so "[a **b**](u)" shows it twice. The two blanks
  // after "a" are the one from the label and the one before the parenthesis. An image in a link
  // shows its own address first and then the link's: "[![a](b) c](d)" gives "a (b) (d)" and then "
  // c (d)".
  expectMarkup(
      {
          {"see [the docs](https://example.org/docs \"Docs\") now",
           "see the docs (https://example.org/docs) now"},
          {"[https://good.example](https://evil.example)", "https://good.example (https://evil.example)"},
          {"<https://example.org/a>", "https://example.org/a"},
          {"<me@example.org>", "me@example.org (mailto:me@example.org)"},
          {"![a cat](https://example.org/cat.png)", "a cat (https://example.org/cat.png)"},
          // An image inside a link shows its own address and the link's.
          {"[![moon](moon.jpg)](/uri)", "moon (moon.jpg) (/uri)"},
          {"[![x](https://a.example/i.png)](https://b.example/)", "x (https://a.example/i.png) (https://b.example/)"},
          {"[![x](x)](u)", "x (u)"},
          {"[![a](b) c](d)", "a (b) (d) c (d)"},
          {"**[bold link](u)** after", "<strong>bold link (u)</strong> after"},
          {"[a **b**](u)", "a  (u)<strong>b (u)</strong>"},
          {"[a](u)[b](v)", "a (u)b (v)"},
          {"[](https://hidden.example)text", "text"},
          {"[empty]()", "empty"},
          {"[u](u)", "u"},
          {"[`code`](x)", "<code>code (x)</code>"},
          {"[link [foo](/a)](/b)", "[link foo (/a)](/b)"},
          {"# not a heading [x](y)", "# not a heading x (y)"},
      },
      SafeMarkdown::render);
}

TEST(SafeMarkdownRender, ShowsAddressesInASCIISoLookAlikesStayVisible) {
  // Characters outside ASCII appear as their UTF-8 bytes: ä is %C3%A4, and U+202E, which would
  // reverse the text after it, is %E2%80%AE. In the first row this makes the address differ from
  // the label, so both are shown. An existing %41 is neither decoded nor encoded again.
  expectMarkup(
      {
          {"<https://exämple.org>", "https://exämple.org (https://ex%C3%A4mple.org)"},
          {"[invoice](https://example.org/\u202Egnp.exe)", "invoice (https://example.org/%E2%80%AEgnp.exe)"},
          {"[x](<a b>)", "x (a%20b)"},
          {"[x](https://example.org/%41)", "x (https://example.org/%41)"},
          {"[x](a\\[b\\]{c}|d^e`f)", "x (a%5Bb%5D%7Bc%7D%7Cd%5Ee%60f)"},
      },
      SafeMarkdown::render);
}

TEST(SafeMarkdownRender, LeavesNoLinkAndKeepsStylesOnEveryPath) {
  // The inputs mix links, images, autolinks and a page reference, which plain render() must not
  // turn into a link either.
  const char* inputs[] = {"[a](b) <c:d> ![e](f) [[g]]", "***[x](y)***", "~~[s](t)~~", "[![a](b) c](d)"};
  for (const char* input : inputs) expectWellFormed(SafeMarkdown::render(input), Links::none, input);
  const StyledText struck = SafeMarkdown::render("~~[s](t)~~");
  // One run means that the added address took over the style of its label, since differing
  // attributes would have split it.
  ASSERT_EQ(struck.runs.size(), 1u);
  EXPECT_TRUE(struck.runs[0].attributes.strikethrough);
  EXPECT_EQ(struck.text, "s (t)");
}

// ---- Page links ----

TEST(SafeMarkdownPageLinks, TurnReferencesIntoPageLinksOnTheirLabels) {
  // The longest target that becomes a link has 120 characters; with 121 the reference stays as
  // text.
  const std::string target120(120, 'x');
  const std::string target121(121, 'x');
  // The target is trimmed, while a label after the bar keeps its spaces. An empty part, a bracket
  // or a line break inside leaves the reference as text. Letters such as é stay readable in the
  // address; slash, colon, space and emoji are encoded. References are found after the Markdown is
  // read, so escaped brackets still form one, and in "[[Page]](...)" the ordinary link wins and
  // shows its address.
  expectMarkup(
      {
          {"see [[Project Plan]] soon", "see <a href=\"orvik-page:Project%20Plan\">Project Plan</a> soon"},
          {"[[Target|the label]]", "<a href=\"orvik-page:Target\">the label</a>"},
          {"[[  Spaced \t|  label ]]", "<a href=\"orvik-page:Spaced\">  label </a>"},
          {"[[ \t Trimmed  ]]", "<a href=\"orvik-page:Trimmed\">Trimmed</a>"},
          {"[[   ]] and [[a[b]] and [[a|b[c]]", "[[   ]] and [[a[b]] and [[a|b[c]]"},
          {"[[" + target120 + "]]", "<a href=\"orvik-page:" + target120 + "\">" + target120 + "</a>"},
          {"[[" + target121 + "]]", "[[" + target121 + "]]"},
          {"[[A]] and [[B|bee]]!", "<a href=\"orvik-page:A\">A</a> and <a href=\"orvik-page:B\">bee</a>!"},
          {"[[Café/Plan: v2]]", "<a href=\"orvik-page:Café%2FPlan%3A%20v2\">Café/Plan: v2</a>"},
          {"[[😀 x]]", "<a href=\"orvik-page:%F0%9F%98%80%20x\">😀 x</a>"},
          {"**see [[Page]]** done", "<strong>see <a href=\"orvik-page:Page\">Page</a></strong> done"},
          {"[[a\nb]] [[x|y\nz]]", "[[a\nb]] [[x|y\nz]]"},
          {"[[a|]]", "[[a|]]"},
          {"[[[Nested]]]", "[<a href=\"orvik-page:Nested\">Nested</a>]"},
          {"[[Page]](https://evil.example)", "[Page] (https://evil.example)"},
          {"\\[\\[Escaped\\]\\]", "<a href=\"orvik-page:Escaped\">Escaped</a>"},
          {"no references [here]", "no references [here]"},
          {"[[a]] [b](c) [[d]]",
           "<a href=\"orvik-page:a\">a</a> b (c) <a href=\"orvik-page:d\">d</a>"},
      },
      SafeMarkdown::renderWithPageLinks);
}

TEST(SafeMarkdownPageLinks, PageNameReadsBackTheTrimmedTarget) {
  // "100% sure" only comes back if the percent sign is encoded itself; left bare, it would be read
  // as the start of an escape.
  const char* targets[] = {"Project Plan", "Café/Plan: v2", "😀 x", "100% sure", "a|b"};
  for (const char* target : targets) {
    const StyledText styled = SafeMarkdown::renderWithPageLinks(std::string("[[ ") + target + " ]]");
    ASSERT_EQ(styled.runs.size(), 1u) << target;
    ASSERT_TRUE(styled.runs[0].attributes.link.has_value()) << target;
    // The bar separates target and label, so this input cannot come back whole and is compared
    // with "a" instead.
    if (std::string_view(target).find('|') != std::string_view::npos) {
      // "a|b" is a target "a" with the label "b".
      EXPECT_EQ(SafeMarkdown::pageName(*styled.runs[0].attributes.link), "a");
      continue;
    }
    EXPECT_EQ(SafeMarkdown::pageName(*styled.runs[0].attributes.link), target);
  }
  EXPECT_EQ(SafeMarkdown::pageLinkScheme, "orvik-page");
}

TEST(SafeMarkdownPageLinks, PageNameRefusesEverythingElse) {
  // The scheme has to match exactly, including its case, and a name has to follow it. %zz and %F
  // are no complete escapes. %FF and %C3 can be decoded, but the bytes they give are not valid
  // UTF-8.
  const char* urls[] = {"https://example.org/page", "orvik-page:", "ORVIK-PAGE:Plan", "Orvik-page:Plan",
                        "orvik-pages:Plan", "xorvik-page:Plan", "orvik-page:%zz", "orvik-page:%F", "orvik-page:%FF",
                        "orvik-page:%C3", "", "orvik-page"};
  for (const char* url : urls) EXPECT_FALSE(SafeMarkdown::pageName(url).has_value()) << url;
  EXPECT_EQ(SafeMarkdown::pageName("orvik-page:Plan%20B"), "Plan B");
  // Hex digits may be small letters when an address is read.
  EXPECT_EQ(SafeMarkdown::pageName("orvik-page:plan%2fb"), "plan/b");
}

// ---- Robustness ----

TEST(SafeMarkdown, NeverFailsOnRandomText) {
  // Markers, half-finished constructs, invalid bytes and a null byte. That last piece needs its
  // explicit length, or it would be an empty string.
  const std::vector<std::string> pieces = {
      "*", "**", "_", "__", "~", "~~", "`", "``", "[", "]", "[[", "]]", "|", "(", ")", "!", "<", ">", "&", "#",
      ";", "\\", "\n", "\r\n", " ", "  ", "\t", "a", "b", "é", "😀", "\xFF", "\xC3", std::string("\0", 1),
      "https://", "x@y.z", "<br>", "<br />", "&amp;", "&nbsp;", "&lt;", "&#x41;", "&copy;", "\"", "'", "<!--",
      "-->", "<a href=", "]]>", "?>", "![", "](", "<https://a.b>", "%", "\u202E", "\u00A0"};
  // The fixed seed gives the same inputs on each run with the same standard library, so the round
  // named in a failure can be repeated.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 60);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    const int count = length(random);
    for (int i = 0; i < count; ++i) {
      // Every fifth round, 600 of the 3000, uses raw bytes, which are rarely valid UTF-8. The
      // others join pieces of markup, which get deeper into the parser.
      if (round % 5 == 0) {
        input += static_cast<char>(byte(random));
      } else {
        input += pieces[piece(random)];
      }
    }
    StyledText parsed, rendered, linked;
    ASSERT_NO_THROW({
      parsed = SafeMarkdown::parseInline(input);
      rendered = SafeMarkdown::render(input);
      linked = SafeMarkdown::renderWithPageLinks(input);
    }) << "round " << round;
    expectWellFormed(parsed, Links::any, input);
    expectWellFormed(rendered, Links::none, input);
    expectWellFormed(linked, Links::pageLinksOnly, input);
    // Each link has to be readable by pageName(), or a click on it would lead to no page.
    for (const StyledRun& run : linked.runs) {
      if (run.attributes.link) {
        EXPECT_TRUE(SafeMarkdown::pageName(*run.attributes.link).has_value());
      }
    }
    // Stops after the first bad round, because the ASSERTs in expectWellFormed() do not end this
    // test.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(SafeMarkdown, SurvivesDeepNestingAndUnclosedMarkers) {
  // Long rows of openers without closers, closers without openers, and deep nesting. Code that
  // recursed for each level could run out of stack here, and code that searched the whole rest
  // again for each opener would become very slow. No time limit is checked.
  const std::vector<std::string> inputs = {
      repeated("*", 30000) + "a",
      repeated("*a ", 20000) + repeated("b* ", 20000),
      repeated("_*", 15000) + "x" + repeated("*_", 15000),
      repeated("[", 30000) + "a" + repeated("](b)", 30000),
      repeated("![", 20000) + "a" + repeated("](b)", 20000),
      repeated("[a](b ", 10000),
      repeated("[a](b \"", 5000),
      repeated("[a](<b ", 10000),
      repeated("`", 1) + repeated("x`` ", 10000),
      [] {
        // Makes runs of 1 to 399 backticks, 79,800 in all. No two have the same length, so none
        // closes another and the search for a partner fails each time.
        std::string s;
        for (int i = 1; i < 400; ++i) s += std::string(static_cast<std::size_t>(i), '`') + "x";
        return s;
      }(),
      repeated("<!--", 10000),
      repeated("<a b='", 10000),
      repeated("<?", 10000),
      repeated("<![CDATA[", 5000),
      repeated("<!X", 10000),
      repeated("&#", 10000) + repeated("&amp;", 10000),
      repeated("~~a", 20000),
      repeated("[[", 20000) + repeated("]]", 20000),
      repeated("[[x]]", 20000),
      repeated("\\", 30000),
  };
  for (const std::string& input : inputs) {
    expectWellFormed(SafeMarkdown::parseInline(input), Links::any, input);
    expectWellFormed(SafeMarkdown::renderWithPageLinks(input), Links::pageLinksOnly, input);
  }
}

TEST(SafeMarkdown, PlainTextComesBackUnchanged) {
  // Holds punctuation that means something only in other places, plus a line break. None of it
  // forms markup, so the result has to equal the plain text in its runs as well.
  const std::string text = "Plain words, numbers 1-2 and 3.5; punctuation: ? / % @ \" ' + = $ ^ { } |\nnext line";
  EXPECT_EQ(SafeMarkdown::render(text), StyledText::plain(text));
  EXPECT_EQ(SafeMarkdown::renderWithPageLinks(text), StyledText::plain(text));
}

// ---- StyledText ----

TEST(StyledText, AppendJoinsEqualNeighboursAndCopiesSlices) {
  TextAttributes strong;
  strong.strong = true;
  StyledText styled;
  // An empty piece adds no run even when it has a style, which keeps zero-length runs out.
  styled.append("", strong);
  EXPECT_TRUE(styled.runs.empty());
  // Two pieces with equal attributes become one run of four bytes.
  styled.append("ab", {});
  styled.append("cd", {});
  styled.append("éf", strong);
  ASSERT_EQ(styled.runs.size(), 2u);
  EXPECT_EQ(styled.runs[0], (StyledRun{0, 4, {}}));
  // Positions count bytes and not characters: "éf" has two characters but three bytes.
  EXPECT_EQ(styled.runs[1], (StyledRun{4, 3, strong}));
  EXPECT_EQ(styled.slice(styled.runs[1]), "éf");
  // Byte 3 is the last of the first run and byte 4 the first of the second. A position past the
  // end gives the default style and no error.
  EXPECT_EQ(styled.attributesAt(3), TextAttributes{});
  EXPECT_EQ(styled.attributesAt(4), strong);
  EXPECT_EQ(styled.attributesAt(99), TextAttributes{});

  StyledText copy;
  // The last argument is an end position and not a length: bytes 2 to 5 are "cd" and the two bytes
  // of "é".
  copy.append(styled, 2, 6);
  EXPECT_EQ(copy.text, "cdé");
  ASSERT_EQ(copy.runs.size(), 2u);
  // Run positions are moved to the new text: the strong run starts at 4 in the source and at 2
  // here, and is cut to two bytes.
  EXPECT_EQ(copy.runs[1], (StyledRun{2, 2, strong}));
  // The end is limited to the source's 7 bytes, so only "f" is added. Its style equals that of the
  // last run, so it joins that run and there are still two.
  copy.append(styled, 6, 100);
  EXPECT_EQ(copy.text, "cdéf");
  EXPECT_EQ(copy.runs.size(), 2u);
  // An end before the start adds nothing.
  copy.append(styled, 5, 3);
  EXPECT_EQ(copy.text, "cdéf");
}

}  // namespace safe_markdown_tests
