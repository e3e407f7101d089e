/*
 * Checks the conversion of filter list text into content rules, from single lines up to whole
 * lists. `networkRule` judges one line and reports a block, an exception, a cosmetic exception or
 * a skip; `networkRules` runs over a list, orders the results and counts what it left out.
 * `hidingRules` takes several lists at once, because selectors are merged and exceptions applied
 * across them. The last test converts the installed lists and checks that RE2 accepts the filters
 * that come out.
 */
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Rules/EasyListBundle.hpp"
#include "Rules/FilterListConverter.hpp"

namespace filter_list_converter_tests {

using namespace sundrelane::web;
using namespace sundrelane::web::FilterListConverter;
using Kind = NetworkOutcome::Kind;
using Names = std::vector<std::string>;

const std::string anchor = "^[a-z][a-z0-9.+-]*://([^/?#]*\\.)?";
const std::string sep = "[^a-zA-Z0-9_.%-]";
const std::string finalSep = "([^a-zA-Z0-9_.%-].*)?$";
// The order matters: it is the order in which the converter writes the remaining types after an
// exclusion, and the `~script` case below removes its entry by position.
const Names allTypes = {"document", "image", "style-sheet", "script", "font", "raw", "svg-document", "media", "popup"};

ContentRule rule(std::string filter, std::string type) {
  ContentRule made;
  made.trigger.urlFilter = std::move(filter);
  made.action.type = std::move(type);
  return made;
}

// Takes the rule by value, so the shared `host` rule in the table stays unchanged from case to
// case.
template <class F>
ContentRule with(ContentRule r, F change) {
  change(r);
  return r;
}

NetworkOutcome outcome(Kind kind, ContentRule r) {
  NetworkOutcome o;
  o.kind = kind;
  o.rule = std::move(r);
  return o;
}

// A cosmetic exception carries a domain instead of a network rule, so `rule` keeps its default and
// still takes part in the comparison.
NetworkOutcome cosmetic(std::string domain, bool genericOnly) {
  NetworkOutcome o;
  o.kind = Kind::cosmeticException;
  o.domain = std::move(domain);
  o.genericOnly = genericOnly;
  return o;
}

// A line that yields nothing is expected to equal a default-constructed outcome, domain and rule
// included.
const NetworkOutcome skip{};

TEST(FilterListConverter, ConvertsOneNetworkLine) {
  struct Case {
    const char* line;
    NetworkOutcome expected;
  };
  const ContentRule host = rule(anchor + "ads\\.example\\.com" + finalSep, "block");
  // A leading `*` is dropped, and a filter with nothing left, such as `*` or `|`, becomes `.*`. An
  // option that is not understood skips the whole line, since dropping it would make the rule
  // apply more widely than written. With `$document`, an exception for a bare host turns into a
  // rule for pages on that site: the host moves from the address filter to `ifDomain`, in lower
  // case, and `third-party` and `match-case` have no effect.
  const Case cases[] = {
      {"||ads.example.com^", outcome(Kind::block, host)},
      {"||ads.example.com^$third-party",
       outcome(Kind::block, with(host, [](ContentRule& r) { r.trigger.loadType = Names{"third-party"}; }))},
      {"||ads.example.com^$3p,~third-party",
       outcome(Kind::block, with(host, [](ContentRule& r) { r.trigger.loadType = Names{"first-party"}; }))},
      {"@@||ads.example.com^",
       outcome(Kind::exception, with(host, [](ContentRule& r) { r.action.type = "ignore-previous-rules"; }))},
      {"||ads.example.com^$important", outcome(Kind::block, host)},
      {"||ads.example.com^$match-case",
       outcome(Kind::block, with(host, [](ContentRule& r) { r.trigger.urlFilterIsCaseSensitive = true; }))},
      {"|https://x.org/a|", outcome(Kind::block, rule("^https://x\\.org/a$", "block"))},
      {"/banner/*/img^x", outcome(Kind::block, rule("/banner/.*/img" + sep + "x", "block"))},
      {"*/ad.js", outcome(Kind::block, rule("/ad\\.js", "block"))},
      {"*", outcome(Kind::block, rule(".*", "block"))},
      {"|", outcome(Kind::block, rule(".*", "block"))},
      {"||", outcome(Kind::block, rule(anchor, "block"))},
      {"ad(1)+[x]{2}?\\.js", outcome(Kind::block, rule("ad\\(1\\)\\+\\[x\\]\\{2\\}\\?\\\\\\.js", "block"))},
      {"-ad-$script,image,script", outcome(Kind::block, with(rule("-ad-", "block"),
                                                             [](ContentRule& r) {
                                                               // Named types come out once each and in alphabetical
                                                               // order, so `script,image,script` gives image and
                                                               // script.
                                                               r.trigger.resourceType = Names{"image", "script"};
                                                             }))},
      {"-ad-$~script", outcome(Kind::block, with(rule("-ad-", "block"),
                                                 [](ContentRule& r) {
                                                   // Excluding a type means naming the others. Index 3
                                                   // of `allTypes` is `script`, counted from zero, so a
                                                   // change to that list's order must be carried over
                                                   // here.
                                                   Names types = allTypes;
                                                   types.erase(types.begin() + 3);
                                                   r.trigger.resourceType = types;
                                                 }))},
      {"-ad-$script,~image", skip},
      {"-ad-$xmlhttprequest,websocket,object,subdocument",
       outcome(Kind::block, with(rule("-ad-", "block"),
                                 [](ContentRule& r) {
                                   // Four options give three types, so two of them share one. The
                                   // result is alphabetical here, not in the order of `allTypes`,
                                   // where `raw` comes before `media`.
                                   r.trigger.resourceType = Names{"document", "media", "raw"};
                                 }))},
      {"-ad-$domain=a.com|~b.com", skip},
      {"-ad-$domain=~A.com|~b.com", outcome(Kind::block, with(rule("-ad-", "block"),
                                                              [](ContentRule& r) {
                                                                // Domains are lowered, so `~A.com` becomes `*a.com`;
                                                                // the star extends the entry to subdomains. A list
                                                                // that mixes included and excluded domains is
                                                                // skipped, as the case above shows.
                                                                r.trigger.unlessDomain = Names{"*a.com", "*b.com"};
                                                              }))},
      {"-ad-$domain=a.com|b.com", outcome(Kind::block, with(rule("-ad-", "block"),
                                                            [](ContentRule& r) {
                                                              r.trigger.ifDomain = Names{"*a.com", "*b.com"};
                                                            }))},
      {"-ad-$domain=a.*", skip},
      {"-ad-$domain=a.com.", skip},
      {"-ad-$domain=a_b.com", skip},
      {"-ad-$rewrite=abp-resource:blank-js", skip},
      {"-ad-$csp=script-src", skip},
      {"-ad-$popunder", skip},
      {"-ad-$~first-party", skip},
      {"-ad-$", skip},
      {"/ad?x=1$script/", skip},
      {"/ad$x?y", skip},
      {"/banner[0-9]+/", skip},
      {"/ad\xC3\xA9", skip},
      {"@@||shop.example.com^$document",
       outcome(Kind::exception, with(rule(".*", "ignore-previous-rules"),
                                     [](ContentRule& r) { r.trigger.ifDomain = Names{"*shop.example.com"}; }))},
      {"@@||Shop.Example.com^$document,third-party,match-case",
       outcome(Kind::exception, with(rule(".*", "ignore-previous-rules"),
                                     [](ContentRule& r) { r.trigger.ifDomain = Names{"*shop.example.com"}; }))},
      {"||shop.example.com^$document", skip},
      {"@@||shop.example.com^$document,script", skip},
      {"@@||shop.example.com/path^$document", skip},
      {"@@||shop.example.com^$elemhide", cosmetic("shop.example.com", false)},
      {"@@||shop.example.com^$generichide", cosmetic("shop.example.com", true)},
      {"@@||shop.example.com^$ghide,ehide", cosmetic("shop.example.com", false)},
      {"||shop.example.com^$elemhide", skip},
  };
  for (const Case& c : cases) {
    const NetworkOutcome got = networkRule(c.line);
    // Comparing the kind first gives a short message when the line was classified wrongly, before
    // the full outcome is compared.
    EXPECT_EQ(got.kind, c.expected.kind) << c.line;
    EXPECT_EQ(got, c.expected) << c.line << " gave " << json({got.rule});
  }
}

TEST(FilterListConverter, PlacesExceptionsAfterBlocksAndCountsSkips) {
  // The exception comes first in the text but must end up last, because `ignore-previous-rules`
  // lifts only rules before it. Spaces, tabs and carriage returns around a filter are dropped. The
  // header, the comment, blank lines and the two hiding lines give no rule and are not counted as
  // skipped.
  const std::string list =
      "[Adblock Plus 2.0]\n! Title: x\n@@||good.com^\n||bad.com^\n\n  ||worse.com^\t\r\n##.ad\n"
      "/re[gx]/\n@@||site.com^$elemhide\nexample.com#@#.ad\n";
  const Result result = networkRules(list);
  ASSERT_EQ(result.rules.size(), 3u);
  EXPECT_EQ(result.rules[0].trigger.urlFilter, anchor + "bad\\.com" + finalSep);
  EXPECT_EQ(result.rules[1].trigger.urlFilter, anchor + "worse\\.com" + finalSep);
  EXPECT_EQ(result.rules[2].action.type, "ignore-previous-rules");
  EXPECT_EQ(result.skipped, 2);  // the regular expression and the hiding switch
}

TEST(FilterListConverter, ReadsTheVersionHeader) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  std::string late = "[Adblock Plus 2.0]\n";
  for (int i = 0; i < 18; ++i) late += "! line\n";
  // Blanks around the version are trimmed. In the last row the bytes E2 80 A8 are U+2028, the
  // Unicode line separator, which ends a line just as `\n` does.
  const Case cases[] = {
      {"fifth line", "[Adblock Plus 2.0]\n! Title: A\n\n! x\n! y\n! Version:   2026.1  \n", "2026.1"},
      {"twentieth", late + "! Version: 7\n", "7"},
      {"twenty-first", late + "! line\n! Version: 7\n", "unknown"},
      {"none", "||a.com^\n", "unknown"},
      {"other breaks", "! a\r\n! b\xE2\x80\xA8! Version: 3\n", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(version(c.text), c.expected) << c.name;
}

TEST(FilterListConverter, JudgesSelectors) {
  struct Case {
    std::string selector;
    bool safe;
  };
  // A selector must be shorter than 500 characters, non-empty and ASCII, with its quotes and
  // brackets closed, though a surplus `]` passes. Braces are refused even inside quotes, whereas a
  // colon inside quotes is not taken for a pseudo-class. Of the pseudo-classes tried here, `:not`,
  // `:nth-child`, `:first-child`, `:empty` and `:last-of-type` pass, while `:has` and `:hover` do
  // not.
  const Case cases[] = {
      {".ad", true},
      {std::string(499, 'a'), true},
      {std::string(500, 'a'), false},
      {"", false},
      {"div::before", false},
      {"div:has(.ad)", false},
      {"div:not(.ad)", true},
      {"li:nth-child(2):first-child", true},
      {"a[href=\"x:y\"]", true},
      {"a[title='{']", false},
      {"div { color: red }", false},
      {"a[href='x]", false},
      {"a[href", false},
      {"a[x]]", true},
      {"d\xC3\xA9", false},
      {"a:empty:last-of-type", true},
      {"a:hover", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSafeSelector(c.selector), c.safe) << c.selector;
}

// The lists are views, so their text must outlive the call; the rules that come back own their
// strings.
std::vector<ContentRule> hiding(const std::vector<std::string_view>& lists, int batch = 400) {
  return hidingRules(lists, batch).rules;
}

TEST(FilterListConverter, BuildsHidingRules) {
  std::string many;
  // With 400 selectors to a batch, 401 of them give one full rule and one holding just `.s400`.
  // The second list repeats `.s0`; without the removal of duplicates the last rule would contain
  // it as well.
  for (int i = 0; i < 401; ++i) many += "##.s" + std::to_string(i) + "\n";
  const std::vector<ContentRule> batched = hiding({many, "##.s0\n"});
  ASSERT_EQ(batched.size(), 2u);
  EXPECT_TRUE(batched[0].action.selector->starts_with(".s0, .s1, "));
  EXPECT_EQ(batched[1].action.selector, ".s400");

  // `.b` has no exception and stays in the general batch. `.a` needs a rule of its own, whose
  // excluded sites are sorted although the text names z.com first. The exception for `.c` matches
  // no selector and leaves no trace.
  const std::vector<ContentRule> excepted = hiding({"##.a\n##.b\nz.com#@#.a\nb.com#@#.a\nq.com#@#.c\n"});
  ASSERT_EQ(excepted.size(), 2u);
  EXPECT_EQ(excepted[0].action.selector, ".b");
  EXPECT_EQ(excepted[1].action.selector, ".a");
  EXPECT_EQ(excepted[1].trigger.unlessDomain, (Names{"*b.com", "*z.com"}));

  // Selectors share a rule only when their domain lists are written in the same order: `.x` and
  // `.z` are joined, while `.y`, under `b.com,a.com`, stays apart. The line mixing `a.com` with
  // `~c.com` gives no rule, nor does the network filter.
  const std::vector<ContentRule> groups =
      hiding({"a.com,b.com##.x\nb.com,a.com##.y\na.com,b.com##.z\n~c.com##.w\na.com,~c.com##.v\n"
              "@@||a.com^$generichide\n||net.com^\n"});
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].trigger.ifDomain, (Names{"*a.com", "*b.com"}));
  EXPECT_EQ(groups[0].action.selector, ".x, .z");
  EXPECT_EQ(groups[1].trigger.ifDomain, (Names{"*b.com", "*a.com"}));
  EXPECT_EQ(groups[2].trigger.unlessDomain, (Names{"*c.com"}));
  EXPECT_FALSE(groups[2].trigger.ifDomain);
  EXPECT_EQ(groups[3],
            with(rule(".*", "ignore-previous-rules"), [](ContentRule& r) { r.trigger.ifDomain = Names{"*a.com"}; }));

  // Each of the five lines is refused for its own reason, among them a pseudo-element, a script
  // injection, an extended selector, a mix of included and excluded sites, and an exception with
  // an excluded site.
  const Result skipped =
      hidingRules({"##div::after\na.com##+js(x)\n#?#div:has(a)\na.com,~c.com##.v\n~a.com#@#.q\n"}, 400);
  EXPECT_TRUE(skipped.rules.empty());
  EXPECT_EQ(skipped.skipped, 5);
}

TEST(FilterListConverter, ConvertsThePackagedLists) {
  const std::string easyList = EasyListBundle::easyList().value_or("");
  const std::string easyPrivacy = EasyListBundle::easyPrivacy().value_or("");
  if (easyList.empty() || easyPrivacy.empty()) GTEST_SKIP() << "the packaged filter lists are not installed";
  const Result ads = networkRules(easyList);
  const Result privacy = networkRules(easyPrivacy);
  const Result hidden = hidingRules({easyList, easyPrivacy}, 400);
  std::cout << "ads " << ads.rules.size() << " rules, " << ads.skipped << " skipped; privacy " << privacy.rules.size()
            << " rules, " << privacy.skipped << " skipped; hiding " << hidden.rules.size() << " rules, "
            << hidden.skipped << " skipped\n";
  EXPECT_GT(ads.rules.size(), 1000u);
  EXPECT_GT(privacy.rules.size(), 1000u);
  EXPECT_GT(hidden.rules.size(), 10u);
  for (const Result* result : {&ads, &privacy}) {
    for (const ContentRule& r : result->rules) {
      RE2::Options options;
      // An absent flag means that case is ignored, so RE2 is given the same reading as the rule
      // format.
      options.set_case_sensitive(r.trigger.urlFilterIsCaseSensitive.value_or(false));
      options.set_log_errors(false);
      const RE2 re(r.trigger.urlFilter, options);
      EXPECT_TRUE(re.ok()) << r.trigger.urlFilter << ": " << re.error();
    }
  }
  for (const ContentRule& r : hidden.rules)
    EXPECT_EQ(r.action.selector.has_value(), r.action.type == "css-display-none") << r.action.type;
  // Since `json` gives `[]` when any text cannot be written, equal counts also show that no
  // selector spoiled the whole list.
  EXPECT_EQ(nlohmann::json::parse(json(hidden.rules)).size(), hidden.rules.size());
}

}  // namespace filter_list_converter_tests
