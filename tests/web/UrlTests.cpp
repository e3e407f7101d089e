/*
 * Checks Url from two sides, each with a table of cases and a loop over it. The first test sends
 * text through Url::parse and compares the written form, host and port, then parses the written
 * form again. The second takes a parsed URL apart with parts(), changes one copy per case and
 * rebuilds it with Url::fromParts. Both functions report a refusal as an empty optional, so the
 * tables use std::nullopt for input that makes no URL.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Browser/Url.hpp"

namespace url_tests {

using sundrelane::web::Url;

TEST(Url, ParsesAbsoluteAddressesAndRefusesWhatIsNone) {
  struct Case {
    std::string text;
    std::optional<std::string> written;  // nothing: no URL
    std::optional<std::string> host;
    std::optional<int> port;
  };
  // Accepted rows also fix what is rewritten. A percent sign stays when two hex digits follow, so
  // "%41" is kept while the one in "100%/" becomes "%25". A second "#" becomes "%23", because the
  // first already began the fragment.
  const Case cases[] = {
      {"https://example.com", "https://example.com", "example.com", std::nullopt},
      {"HTTPS://Example.COM/A?B#C", "HTTPS://Example.COM/A?B#C", "Example.COM", std::nullopt},
      {"http://[::1]:8080/x", "http://[::1]:8080/x", "::1", 8080},
      {"http://user:pw@host:80/", "http://user:pw@host:80/", "host", 80},
      {"http://host:/", "http://host:/", "host", std::nullopt},
      {"http://", "http://", "", std::nullopt},
      {"about:blank", "about:blank", std::nullopt, std::nullopt},
      {"data:text/html,<b>hi</b>", "data:text/html,%3Cb%3Ehi%3C/b%3E", std::nullopt, std::nullopt},
      {"https://example.com/a b?c d#e f", "https://example.com/a%20b?c%20d#e%20f", "example.com", std::nullopt},
      {"https://example.com/é?q=ü", "https://example.com/%C3%A9?q=%C3%BC", "example.com", std::nullopt},
      {"https://example.com/100%/%41", "https://example.com/100%25/%41", "example.com", std::nullopt},
      {"https://example.com/#a#b", "https://example.com/#a%23b", "example.com", std::nullopt},
      {"https://bücher.de/", "https://xn--bcher-kva.de/", "xn--bcher-kva.de", std::nullopt},
      {"https://exa mple.com/", std::nullopt, std::nullopt, std::nullopt},
      {"https://exa<mple.com/", std::nullopt, std::nullopt, std::nullopt},
      {"https://host:99999/", std::nullopt, std::nullopt, std::nullopt},
      {"https://host:8o/", std::nullopt, std::nullopt, std::nullopt},
      {"https://a.b:c:80/", std::nullopt, std::nullopt, std::nullopt},
      {"https://[::1/", std::nullopt, std::nullopt, std::nullopt},
      {"https://[example.com]/", std::nullopt, std::nullopt, std::nullopt},
      {"example.com", std::nullopt, std::nullopt, std::nullopt},
      {"1http://example.com", std::nullopt, std::nullopt, std::nullopt},
      {":nothing", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Url> url = Url::parse(c.text);
    // ASSERT rather than EXPECT, since the lines below dereference both optionals and need them to
    // agree on whether there is a value.
    ASSERT_EQ(url.has_value(), c.written.has_value()) << c.text;
    if (!url) continue;
    EXPECT_EQ(url->text(), *c.written) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(Url::parse(url->text()), url) << "a written URL reads back as itself: " << c.text;
  }
}

TEST(Url, PutsPartsTogetherOnlyWhenTheyMakeAUrl) {
  const Url base = *Url::parse("http://user@example.com:80/path?q=1#top");
  struct Case {
    const char* name;
    void (*change)(Url::Parts&);
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"unchanged", [](Url::Parts&) {}, "http://user@example.com:80/path?q=1#top"},
      {"scheme and port", [](Url::Parts& p) { p.scheme = "https"; p.port.reset(); },
       "https://user@example.com/path?q=1#top"},
      {"no query", [](Url::Parts& p) { p.query.reset(); }, "http://user@example.com:80/path#top"},
      {"relative path under a host", [](Url::Parts& p) { p.path = "path"; }, std::nullopt},
      {"host that is none", [](Url::Parts& p) { p.host = "a b"; }, std::nullopt},
      {"path like an authority without a host",
       [](Url::Parts& p) {
         p.host.reset();
         p.userInfo.reset();
         p.port.reset();
         p.path = "//x";
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so one case's change does not carry over into the next.
    Url::Parts parts = base.parts();
    c.change(parts);
    const std::optional<Url> url = Url::fromParts(parts);
    // Both outcomes are brought to an optional string, so one comparison covers a refusal as well
    // as the written text.
    EXPECT_EQ(url ? std::optional(url->text()) : std::nullopt, c.expected) << c.name;
  }
}

}  // namespace url_tests
