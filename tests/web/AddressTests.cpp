/*
 * Checks three pure text-and-URL decisions: what typed text becomes, what happens to an address
 * about to be loaded, and what hovering the address shows. Most tests are tables whose rows pair
 * an input with the exact value expected, compared in a loop. Small builder functions make the
 * expected values, and the two printers turn a mismatch into a readable line. Rewritten addresses
 * and user-facing sentences are compared exactly, so rewording a message means changing its rows
 * here too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "Browser/AddressHover.hpp"
#include "Browser/BrowserAddress.hpp"
#include "Browser/NavigationPolicy.hpp"

namespace sundrelane::web {

// Readable failures.
void PrintTo(const BrowserAddress::Result& result, std::ostream* out) {
  // get_if yields null when the variant holds another alternative, so the branches fall through in
  // turn. The last one uses std::get, which throws std::bad_variant_access if an alternative not
  // handled here is ever added.
  if (const auto* open = std::get_if<BrowserAddress::Result::Open>(&result.value))
    *out << "open " << open->url.text();
  else if (const auto* search = std::get_if<BrowserAddress::Result::Search>(&result.value))
    *out << "search " << search->url.text();
  else
    *out << "refused " << std::get<BrowserAddress::Result::Refused>(result.value).sentence;
}

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must stay in the
// namespace of the types they print.
void PrintTo(const NavigationDecision& decision, std::ostream* out) {
  // The final branch prints "allow" for whatever is neither Replace nor Block, so a further
  // alternative needs its own branch or failures will mislabel it.
  if (const auto* replace = std::get_if<NavigationDecision::Replace>(&decision.value))
    *out << "replace " << replace->url.text();
  else if (const auto* block = std::get_if<NavigationDecision::Block>(&decision.value))
    *out << "block " << block->sentence;
  else
    *out << "allow";
}

}  // namespace sundrelane::web

namespace address_tests {

using namespace sundrelane::web;
using Result = BrowserAddress::Result;

// Parses an address that a test needs to be valid. A bad one throws, naming the text, which ends
// the running test as a failure; thrown while a table is being built, it stops that test before a
// single row is checked.
Url url(const std::string& text) {
  const std::optional<Url> parsed = Url::parse(text);
  if (!parsed) throw std::invalid_argument("no URL: " + text);
  return *parsed;
}

Result open(const std::string& text) { return {Result::Open{url(text)}}; }
Result search(const std::string& text) { return {Result::Search{url(text)}}; }
Result refused(const std::string& sentence) { return {Result::Refused{sentence}}; }

TEST(BrowserAddress, TurnsTypedTextIntoAnAddressASearchOrARefusal) {
  struct Case {
    std::string typed;
    Result expected;
  };
  const std::string typeSomething = "Type an address or something to search for.";
  const Case cases[] = {
      {"", refused(typeSomething)},
      {"  \n\t \u2028 ", refused(typeSomething)},
      {"javascript:alert(1)", refused("Orvik does not open “javascript:” addresses.")},
      {"JaVaScRiPt:alert(1)", refused("Orvik does not open “javascript:” addresses.")},
      {"data:text/html,hi", refused("Orvik does not open “data:” addresses.")},
      {"FILE:///etc/passwd", refused("Orvik does not open “file:” addresses.")},
      {"blob:https://example.com/1", refused("Orvik does not open “blob:” addresses.")},
      {"ftp://example.com/file", refused("Orvik does not open “ftp:” addresses.")},
      {"about:blank", refused("Orvik does not open “about:” addresses.")},
      {"view-source:https://example.com", refused("Orvik does not open “view-source:” addresses.")},
      {"ssh://git@example.com", refused("Orvik only opens web addresses (https).")},
      {"see chrome://settings", refused("Orvik only opens web addresses (https).")},
      {"http://", refused("That doesn’t look like a web address.")},
      {"https://exa mple.com", refused("That doesn’t look like a web address.")},
      {"https://example.com:99999", refused("That doesn’t look like a web address.")},
      {"HTTP://Example.com/Path", open("HTTP://Example.com/Path")},
      {"http://[::1]:8080/", open("http://[::1]:8080/")},
      {"example.com", open("https://example.com")},
      {" \texample.com/a?b=c \n", open("https://example.com/a?b=c")},
      {"\u00A0example.com\u2029", open("https://example.com")},
      {"localhost:8080", open("https://localhost:8080")},
      {"localhost", open("https://localhost")},
      {"192.168.1.1:8080", open("https://192.168.1.1:8080")},
      {"héllo.de", open("https://xn--hllo-bpa.de")},
      {"orvik", search("https://kagi.com/search?q=orvik")},
      {"example.com news", search("https://kagi.com/search?q=example.com%20news")},
      {"what is 2+2?", search("https://kagi.com/search?q=what%20is%202%2B2%3F")},
      {"a.b:notaport", search("https://kagi.com/search?q=a.b%3Anotaport")},
      {"[::1]:8080", search("https://kagi.com/search?q=%5B%3A%3A1%5D%3A8080")},
      {"\xff\xfe", refused("That could not be turned into a search.")},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the streamed text
  // tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(BrowserAddress::resolve(c.typed, SearchEngine::kagi), c.expected) << c.typed;
}

// Uses the same word for each engine, so only the host and path of the result may differ.
TEST(BrowserAddress, SearchesWithTheEngineGiven) {
  EXPECT_EQ(BrowserAddress::resolve("orvik", SearchEngine::duckDuckGo), search("https://duckduckgo.com/?q=orvik"));
  EXPECT_EQ(BrowserAddress::resolve("orvik", SearchEngine::startpage),
            search("https://www.startpage.com/do/search?q=orvik"));
}

NavigationDecision allow() { return {NavigationDecision::Allow{}}; }
NavigationDecision replace(const std::string& text) { return {NavigationDecision::Replace{url(text)}}; }
NavigationDecision block(const std::string& sentence) { return {NavigationDecision::Block{sentence}}; }

TEST(NavigationPolicy, AllowsUpgradesCleansOrBlocksEveryAddress) {
  struct Case {
    std::string address;
    bool httpsOnly;
    bool strip;
    NavigationDecision expected;
  };
  const Case cases[] = {
      {"about:blank", true, true, allow()},
      {"about:config", true, true, block("Orvik does not open “about:” addresses.")},
      {"about:blank#x", true, true, block("Orvik does not open “about:” addresses.")},
      {"data:text/html,hi", true, true, block("Orvik does not open “data:” addresses.")},
      {"blob:https://example.com/1", false, false, block("Orvik does not open “blob:” addresses.")},
      {"JavaScript:void(0)", true, true, block("Orvik does not open “javascript:” addresses.")},
      {"file:///etc/passwd", false, false, block("Orvik does not open “file:” addresses.")},
      {"ftp://example.com/", false, false, block("Orvik does not open “ftp:” addresses.")},
      {"https://example.com/", true, true, allow()},
      {"HTTPS://Example.com/", true, true, allow()},
      {"http://example.com/", true, true, replace("https://example.com/")},
      {"HTTP://example.com/", true, false, replace("https://example.com/")},
      {"http://example.com:80/a?b=1#c", true, true, replace("https://example.com/a?b=1#c")},
      {"http://user@example.com:80/", true, true, replace("https://user@example.com/")},
      {"http://example.com:8080/", true, true, replace("https://example.com:8080/")},
      {"http://localhost:3000/", true, true, allow()},
      {"http://LocalHost/", true, true, allow()},
      {"http://127.0.0.1:8080/", true, true, allow()},
      {"http://[::1]:8080/", true, true, allow()},
      {"http://127.0.0.2/", true, true, replace("https://127.0.0.2/")},
      {"http://notlocalhost/", true, true, replace("https://notlocalhost/")},
      {"http://localhost.example.com/", true, true, replace("https://localhost.example.com/")},
      {"http://example.com/", false, true, allow()},
      {"http://example.com/?utm_source=x", false, true, replace("http://example.com/")},
      {"http://localhost/?gclid=1", true, true, replace("http://localhost/")},
      {"http://example.com/?utm_source=x&id=1", true, true, replace("https://example.com/?id=1")},
      {"https://example.com/?a=1&utm_source=x&fbclid=y&b=2", true, true, replace("https://example.com/?a=1&b=2")},
      {"https://example.com/p?utm_source=x&fbclid=y#top", true, true, replace("https://example.com/p#top")},
      {"https://example.com/?UTM_Source=x&FBCLID=y&keep=1", true, true, replace("https://example.com/?keep=1")},
      {"https://example.com/?fbclid=1", true, false, allow()},
      {"https://example.com/?", true, true, allow()},
      {"https://example.com/?q=fbclid", true, true, allow()},
  };
  for (const Case& c : cases) {
    // Fresh settings for each row keep one row's switches from leaking into the next; fields not
    // set here keep their defaults.
    BrowserSettings settings;
    settings.httpsOnly = c.httpsOnly;
    settings.stripTrackingParameters = c.strip;
    EXPECT_EQ(NavigationPolicy::decide(url(c.address), settings), c.expected)
        << c.address << " https-only " << c.httpsOnly << " strip " << c.strip;
  }
}

TEST(NavigationPolicy, ReadsOnlyTheTwoAddressSettings) {
  // The values are positional, so adding or reordering settings fields shifts their meaning and
  // this line must follow.
  const BrowserSettings everythingElseOff{SearchEngine::brave, false, true,  true, false,
                                          false,               true,  PageAppearance::dark, true};
  // The expected address needs both switches to act: https-only changes the scheme and stripping
  // removes "fbclid=1".
  EXPECT_EQ(NavigationPolicy::decide(url("http://example.com/?fbclid=1"), everythingElseOff),
            replace("https://example.com/"));
}

TEST(AddressHover, TellsThePageAndWhetherItsConnectionIsEncrypted) {
  struct Case {
    // nullopt stands for no page being open, which has its own sentence.
    std::optional<std::string> page;
    std::string expected;
  };
  // The first line repeats the address as written, capitals included; the second names the host
  // without port or brackets, or "the site" when there is none. Schemes other than http and https
  // get no second line.
  const Case cases[] = {
      {std::nullopt, "No page open. Type an address or something to search for."},
      {"https://example.com/a", "https://example.com/a\nhttps: the connection to example.com is encrypted."},
      {"HTTPS://example.com/", "HTTPS://example.com/\nhttps: the connection to example.com is encrypted."},
      {"http://example.com:8080/", "http://example.com:8080/\nhttp: the connection to example.com is not encrypted."},
      {"http://[::1]/", "http://[::1]/\nhttp: the connection to ::1 is not encrypted."},
      {"https:///path", "https:///path\nhttps: the connection to the site is encrypted."},
      {"http:path", "http:path\nhttp: the connection to the site is not encrypted."},
      {"about:blank", "about:blank"},
      {"ftp://example.com/", "ftp://example.com/"},
  };
  for (const Case& c : cases) {
    // The explicit std::optional gives both branches of the conditional a common type; a plain Url
    // and std::nullopt have none.
    const std::optional<Url> page = c.page ? std::optional(url(*c.page)) : std::nullopt;
    EXPECT_EQ(AddressHover::text(page), c.expected) << c.page.value_or("(none)");
  }
}

}  // namespace address_tests
