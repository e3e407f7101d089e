/*
 * Checks the removal of tracking items from web addresses: strip takes one address, cleanLinks
 * takes running text and cleans the web links embedded in it. Both tests walk a table of name,
 * input and expected output and compare whole strings, so kept text that comes back reordered or
 * re-encoded fails just like a tracking item left behind. The first table settles which items go
 * and what happens to the punctuation around them; the second settles where a link starts and
 * ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "Library/LinkCleaner.hpp"
#include "core/Library/TextCase.hpp"

namespace link_cleaner_tests {

using namespace sundrelane;

using Case = test::TextCase;

TEST(LinkCleaner, StripsTrackingQueryItemsAndNothingElse) {
  // Items are judged one at a time by name. In "?a=1&utm_a=1&a=2&_ga=2" the second goes by its
  // utm_ prefix and the fourth by its whole name, leaving "?a=1&a=2". The other names must match
  // in full, hence spmx stays while spm goes. Decoding and lower-casing serve the comparison
  // alone: utm%5Fsource is recognised, yet b=%2B1 keeps its escapes.
  const Case cases[] = {
      {"utm names in any case", "https://example.com/page?utm_source=news&id=7&UTM_Medium=email",
       "https://example.com/page?id=7"},
      {"last item gone: no question mark", "https://example.com/?fbclid=abc", "https://example.com/"},
      {"name compared in lower case", "https://example.com/?FBCLID=abc", "https://example.com/"},
      {"longer name that begins with a tracking name", "https://x.com/?spm=1&spmx=2", "https://x.com/?spmx=2"},
      {"ref is no tracking name", "https://x.com/?ref=home", "https://x.com/?ref=home"},
      {"ref_src is", "https://x.com/?ref_src=twsrc", "https://x.com/"},
      {"query written exactly as before", "https://x.com/a?b=%2B1&c+d=e%20f&", "https://x.com/a?b=%2B1&c+d=e%20f&"},
      {"kept items keep their text", "https://x.com/a?b=%2B1&gclid=z&c=a+b", "https://x.com/a?b=%2B1&c=a+b"},
      {"fragment after the cleaned query", "https://x.com/p?utm_source=a#frag", "https://x.com/p#frag"},
      {"fragment with a question mark", "https://x.com/p?id=1&utm_source=a#s?utm_x=1",
       "https://x.com/p?id=1#s?utm_x=1"},
      {"query inside the fragment is no query", "https://x.com/p#f?utm_source=a", "https://x.com/p#f?utm_source=a"},
      {"empty query", "https://x.com/?", "https://x.com/?"},
      {"no query", "https://x.com", "https://x.com"},
      {"name without a value", "https://x.com/?utm_source", "https://x.com/"},
      {"percent-encoded name", "https://x.com/?utm%5Fsource=1&a=1", "https://x.com/?a=1"},
      {"every occurrence judged", "https://x.com/?a=1&utm_a=1&a=2&_ga=2", "https://x.com/?a=1&a=2"},
      {"values play no part", "https://x.com/?q=utm_source&next=fbclid", "https://x.com/?q=utm_source&next=fbclid"},
      {"all 23 names",
       "https://x.com/?fbclid&gclid&dclid&gbraid&wbraid&msclkid&mc_eid&mc_cid&igshid&yclid&twclid&ttclid&_hsenc"
       "&_hsmi&mkt_tok&oly_enc_id&oly_anon_id&vero_id&s_cid&ref_src&spm&_ga&_gl&keep",
       "https://x.com/?keep"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the streamed
  // name tells which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(LinkCleaner::strip(c.input), c.expected) << c.name;
  }
}

TEST(LinkCleaner, CleansEveryWebLinkInAText) {
  // The web links beside the mail and bare addresses make sure the text does hold a scheme, so the
  // address left alone is not merely skipped with the whole text. In "utm_source=1." the full stop
  // belongs to the sentence and has to survive the removal of the item before it. An https address
  // inside a bare link's query is part of that link and stays as it is.
  const Case cases[] = {
      {"no scheme anywhere", "visit example.com/?utm_source=x", "visit example.com/?utm_source=x"},
      {"two links, text kept", "Read https://a.com/x?utm_source=n&id=1 and http://b.org/?fbclid=2.",
       "Read https://a.com/x?id=1 and http://b.org/."},
      {"inside parentheses", "(see https://a.com/?gclid=1)", "(see https://a.com/)"},
      {"ftp link left alone", "ftp://a.com/?utm_source=1", "ftp://a.com/?utm_source=1"},
      {"mail link left alone", "mailto:me@a.com?utm_source=1 https://a.com",
       "mailto:me@a.com?utm_source=1 https://a.com"},
      {"link without a scheme left alone", "a.com/?utm_source=1 and https://b.com",
       "a.com/?utm_source=1 and https://b.com"},
      {"angle brackets", "<https://a.com/?utm_source=1>", "<https://a.com/>"},
      {"Markdown link", "[t](https://a.com/?utm_source=1&x=2)", "[t](https://a.com/?x=2)"},
      {"balanced parentheses in the path", "https://en.wikipedia.org/wiki/A_(b)?utm_source=1",
       "https://en.wikipedia.org/wiki/A_(b)"},
      {"trailing full stop", "Go to https://a.com/?utm_source=1.", "Go to https://a.com/."},
      {"trailing exclamation mark", "https://a.com/?x=1&utm_source=2!", "https://a.com/?x=1!"},
      {"scheme in capitals", "HTTPS://A.COM/?utm_source=1", "HTTPS://A.COM/"},
      {"address inside a bare link", "example.com/r?u=https://t.com/?utm_source=1",
       "example.com/r?u=https://t.com/?utm_source=1"},
      {"curly quotes", "“https://a.com/?utm_source=1”", "“https://a.com/”"},
      {"CJK punctuation", "日本 https://a.com/?utm_source=1。次", "日本 https://a.com/。次"},
      {"clean link unchanged", "https://a.com/?id=1", "https://a.com/?id=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinkCleaner::cleanLinks(c.input), c.expected) << c.name;
  }
}

}  // namespace link_cleaner_tests
