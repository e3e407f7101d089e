/*
 * Checks the rule matcher against hand-picked loads and then against two independent references on
 * many generated ones. `check` runs tables of requests through `RuleMatcher::decide`. For the
 * comparison, `Requests` makes loads out of the filter lists, a `Reference` finds the matching
 * filters with RE2 and applies the conditions in list order, and `compare` reports where the
 * indexed answer differs. Both sides must be built from the same rule vector, which has to outlive
 * them. The random generators have fixed seeds and are shared by reference, so an added draw
 * changes the requests that follow.
 */
#include <gtest/gtest.h>
#include <re2/filtered_re2.h>
#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Rules/EasyListBundle.hpp"
#include "Rules/FilterListConverter.hpp"
#include "Rules/RuleMatcher.hpp"
#include "Rules/TrackerRules.hpp"

namespace rule_matcher_tests {

using namespace sundrelane::web;
using D = RuleDecision;

// Turns a decision into text so that a failed comparison prints words and not raw enumeration
// values.
const char* name(RuleDecision d) { return d == D::block ? "block" : d == D::blockCookies ? "block cookies" : "allow"; }

struct Case {
  const char* url;
  const char* pageHost;
  const char* type;
  RuleDecision expected;
};

void check(const RuleMatcher& matcher, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_STREQ(name(matcher.decide({c.url, c.pageHost, c.type})), name(c.expected))
        << c.url << " on " << c.pageHost << " as " << c.type;
  }
}

TEST(RuleMatcher, AnswersLoadsByTheConvertedFilters) {
  const RuleMatcher matcher(FilterListConverter::networkRules("||ads.example.com^$third-party\n"
                                                              "/banner/*\n"
                                                              "-track.js$script\n"
                                                              "||cdn.example.net^$domain=news.org|blog.org\n"
                                                              "@@||ads.example.com/ok^\n"
                                                              "||img.example.org^$image,domain=~home.org\n"
                                                              "@@||trusted.org^$document\n"
                                                              "|https://exact.example/x|\n"
                                                              "/Promo/x$match-case\n"
                                                              "||metrics.shop\n")
                                .rules);
  check(matcher, {
                     {"https://ads.example.com/a.js", "news.org", "script", D::block},
                     {"https://sub.ads.example.com/a", "news.org", "image", D::block},
                     {"HTTPS://ADS.EXAMPLE.COM/A", "news.org", "image", D::block},
                     {"https://ads.example.com:8443/a", "news.org", "image", D::block},
                     {"https://ads.example.com/a", "ads.example.com", "script", D::allow},
                     {"https://ads.example.com/a", "www.example.com", "script", D::allow},
                     {"https://notads.example.com/a", "news.org", "script", D::allow},
                     {"https://ads.example.com.evil.net/a", "news.org", "script", D::allow},
                     {"https://ads.example.org/a", "news.org", "script", D::allow},
                     {"https://metrics.shop.org/a", "news.org", "script", D::block},
                     {"https://a.metrics.shopping.com/a", "news.org", "script", D::block},
                     {"https://ametrics.shop.org/a", "news.org", "script", D::allow},
                     {"https://ads.example.com/ok/1", "news.org", "image", D::allow},
                     {"https://ads.example.com/okay", "news.org", "image", D::block},
                     {"http://site.com/banner/1.png", "site.com", "image", D::block},
                     {"http://site.com/banners/1.png", "site.com", "image", D::allow},
                     {"http://x.com/lib/-track.js", "x.com", "script", D::block},
                     {"http://x.com/lib/-track.js", "x.com", "image", D::allow},
                     {"https://cdn.example.net/a", "www.news.org", "script", D::block},
                     {"https://cdn.example.net/a", "blog.org", "script", D::block},
                     {"https://cdn.example.net/a", "news.org.evil", "script", D::allow},
                     {"https://cdn.example.net/a", "", "script", D::allow},
                     {"https://img.example.org/p.png", "a.com", "image", D::block},
                     {"https://img.example.org/p.png", "home.org", "image", D::allow},
                     {"https://img.example.org/p.png", "sub.home.org", "image", D::allow},
                     {"https://img.example.org/p.js", "a.com", "script", D::allow},
                     {"https://ads.example.com/a", "trusted.org", "script", D::allow},
                     {"https://ads.example.com/a", "www.trusted.org", "script", D::allow},
                     {"https://exact.example/x", "", "document", D::block},
                     {"https://exact.example/xy", "", "document", D::allow},
                     {"http://site.com/Promo/x", "site.com", "image", D::block},
                     {"http://site.com/promo/x", "site.com", "image", D::allow},
                 });
}

// Rule lists as any producer may write them: schemes a host filter does not accept, types and sites the
// converter never writes, and exceptions between rules.
TEST(RuleMatcher, AnswersHandWrittenRuleLists) {
  const RuleMatcher matcher(parseRuleList(R"([
    {"trigger": {"url-filter": "^[a-z][a-z0-9.+-]*://([^/?#]*\\.)?ads\\.example\\.com([^a-zA-Z0-9_.%-].*)?$"},
     "action": {"type": "block"}},
    {"trigger": {"url-filter": "/kind/", "resource-type": ["beacon-kind"]}, "action": {"type": "block"}},
    {"trigger": {"url-filter": "/exact/", "if-domain": ["site.org"]}, "action": {"type": "block"}},
    {"trigger": {"url-filter": "/unless/", "unless-domain": ["site.org", "*other.org"]}, "action": {"type": "block"}},
    {"trigger": {"url-filter": "/a/"}, "action": {"type": "block"}},
    {"trigger": {"url-filter": "/a/b"}, "action": {"type": "ignore-previous-rules"}},
    {"trigger": {"url-filter": "/a/b/c"}, "action": {"type": "block-cookies"}},
    {"trigger": {"url-filter": "/a/b/c/d"}, "action": {"type": "ignore-previous-rules"}},
    {"trigger": {"url-filter": "/CaSe/", "url-filter-is-case-sensitive": true}, "action": {"type": "block"}},
    {"trigger": {"url-filter": "/never/"}, "action": {"type": "make-https"}}
  ])"));
  // A scheme must begin with a letter, so `1ttp` fails. The `@` after `ads.example.com` counts as
  // a separator and the filter matches, while `%` does not. `site.org` without a star means that
  // host alone; `*other.org` takes in `a.other.org` but not `another.org`. The four `/a/` rules
  // show the list order: block, lifted, cookies blocked, lifted again. An action the matcher does
  // not know has no effect.
  check(matcher, {
                     {"https://ads.example.com", "news.org", "image", D::block},
                     {"HTTPS://Ads.Example.COM/x", "news.org", "image", D::block},
                     {"web+app.v2://ads.example.com/x", "news.org", "image", D::block},
                     {"1ttp://ads.example.com/x", "news.org", "image", D::allow},
                     {"ht tp://ads.example.com/x", "news.org", "image", D::allow},
                     {"ads.example.com/x", "news.org", "image", D::allow},
                     {"https://user.ads.example.com@evil.org/", "news.org", "image", D::block},
                     {"https://ads.example.com.evil.org/", "news.org", "image", D::allow},
                     {"https://ads.example.com%2e/", "news.org", "image", D::allow},
                     {"https://x.org/kind/", "news.org", "beacon-kind", D::block},
                     {"https://x.org/kind/", "news.org", "image", D::allow},
                     {"https://x.org/kind/", "news.org", "other-kind", D::allow},
                     {"https://x.org/exact/", "site.org", "image", D::block},
                     {"https://x.org/exact/", "SITE.org", "image", D::block},
                     {"https://x.org/exact/", "www.site.org", "image", D::allow},
                     {"https://x.org/unless/", "site.org", "image", D::allow},
                     {"https://x.org/unless/", "www.site.org", "image", D::block},
                     {"https://x.org/unless/", "a.other.org", "image", D::allow},
                     {"https://x.org/unless/", "another.org", "image", D::block},
                     {"https://x.org/a/", "news.org", "image", D::block},
                     {"https://x.org/a/b", "news.org", "image", D::allow},
                     {"https://x.org/a/b/c", "news.org", "image", D::blockCookies},
                     {"https://x.org/a/b/c/d", "news.org", "image", D::allow},
                     {"https://x.org/CaSe/", "news.org", "image", D::block},
                     {"https://x.org/case/", "news.org", "image", D::allow},
                     {"https://x.org/never/", "news.org", "image", D::allow},
                 });
}

TEST(RuleMatcher, AnswersLoadsByTheBuiltInTrackerList) {
  const RuleMatcher matcher(parseRuleList(TrackerRules::json()));
  // `notgoogle-analytics.com` misses the blocking filter, which needs a dot or `//` before the
  // name, and falls to the third-party cookie rule. Under `co.uk` the site is one label longer:
  // `a.example.co.uk` and `b.example.co.uk` belong together, `b.other.co.uk` does not.
  check(matcher, {
                     {"https://www.google-analytics.com/collect", "news.org", "raw", D::block},
                     {"https://google-analytics.com:443/collect", "news.org", "raw", D::block},
                     {"https://www.google-analytics.com/collect", "google-analytics.com", "raw", D::allow},
                     {"https://notgoogle-analytics.com/x", "news.org", "raw", D::blockCookies},
                     {"https://cdn.other.org/x.js", "news.org", "script", D::blockCookies},
                     {"https://static.news.org/x.js", "www.news.org", "script", D::allow},
                     {"https://a.example.co.uk/x", "b.example.co.uk", "image", D::allow},
                     {"https://a.example.co.uk/x", "b.other.co.uk", "image", D::blockCookies},
                 });
  const std::vector<std::string> hidden = matcher.hiddenSelectors("https://news.org/", "news.org");
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_TRUE(hidden[0].starts_with(".adsbygoogle, ins.adsbygoogle, "));
}

TEST(RuleMatcher, CombinesListsAnyBlockWinning) {
  const RuleMatcher trackers(parseRuleList(TrackerRules::json()));
  const RuleMatcher lifted(FilterListConverter::networkRules("/x.js\n@@||cdn.other.org^\n").rules);
  const RuleMatcher blocking(FilterListConverter::networkRules("/x.js\n").rules);
  const RuleRequest request{"https://cdn.other.org/x.js", "news.org", "script"};
  EXPECT_EQ(decideAll({&trackers, &lifted}, request), D::blockCookies);  // a list lifts only its own rules
  // A full block outranks a block of cookies, whichever list it comes from.
  EXPECT_EQ(decideAll({&trackers, &blocking}, request), D::block);
  EXPECT_EQ(decideAll({&lifted}, request), D::allow);
}

TEST(RuleMatcher, HidesTheSelectorsOfThePagesSite) {
  const RuleMatcher matcher(
      FilterListConverter::hidingRules({"##.a\nexample.com##.b\n~example.com##.c\n@@||shop.com^$elemhide\n"}, 400)
          .rules);
  struct HidingCase {
    const char* host;
    std::vector<std::string> expected;
  };
  // The exception for `shop.com` also clears the general selector `.a`, and it reaches subdomains.
  // `.c` is left out on `example.com` alone, so `other.org` gets it.
  const HidingCase cases[] = {
      {"www.example.com", {".a", ".b"}},
      {"other.org", {".a", ".c"}},
      {"shop.com", {}},
      {"a.shop.com", {}},
  };
  for (const HidingCase& c : cases)
    EXPECT_EQ(matcher.hiddenSelectors(std::string("https://") + c.host + "/", c.host), c.expected) << c.host;
}

TEST(RuleMatcher, RefusesAFilterThatIsNoRegularExpression) {
  std::vector<ContentRule> rules(1);
  rules[0].trigger.urlFilter = "ad(";
  rules[0].action.type = "block";
  // Braces are needed here: `RuleMatcher(rules)` as a statement would declare a new variable named
  // `rules` and never see the bad filter.
  EXPECT_THROW(RuleMatcher{rules}, std::invalid_argument);
}

TEST(RuleMatcher, ParsesRuleListsAndRefusesOtherText) {
  std::vector<ContentRule> rules =
      FilterListConverter::networkRules("||a.com^$third-party,script,domain=b.com\n").rules;
  // Reading back what was written must give equal rules, absent fields included.
  EXPECT_EQ(parseRuleList(FilterListConverter::json(rules)), rules);
  // In turn: an object in place of the array, a rule without filter and action, a filter of the
  // wrong type, cut-off text, and an entry that is no object.
  for (const char* bad :
       {"{}", "[{\"trigger\":{}}]", "[{\"trigger\":{\"url-filter\":1},\"action\":{\"type\":\"block\"}}]", "[", "[1]"})
    EXPECT_THROW(parseRuleList(bad), std::invalid_argument) << bad;
}

// The references: a rule list's rules whose filters match a URL, found without our index, then the
// trigger's conditions and the list order applied as the rule format states them.
class Reference {
 public:
  // Keeps a reference and no copy, so the vector must outlive this object and stay unchanged.
  explicit Reference(const std::vector<ContentRule>& rules) : rules_(rules) {}
  virtual ~Reference() = default;

  // For each URL, the indices of the rules whose filters match it, in any order.
  virtual std::vector<std::vector<std::size_t>> matching(const std::vector<std::string_view>& urls) const = 0;

  // Applies the conditions one by one in a plain loop, so that the answer can be checked by
  // reading. The matches are taken by value because they are sorted here.
  RuleDecision decide(const RuleRequest& request, std::vector<std::size_t> matched) const {
    // Restores list order, which the scans do not promise. Without it an exception could clear a
    // block that comes after it in the list.
    std::sort(matched.begin(), matched.end());
    const std::string page = lower(request.pageHost);
    bool blocked = false;
    bool cookies = false;
    for (const std::size_t i : matched) {
      const ContentRule& rule = rules_[i];
      const auto& t = rule.trigger;
      if (rule.action.type == "css-display-none") continue;
      // A type list that is present but empty matches no request, while an absent one matches any
      // type.
      if (t.resourceType && std::count(t.resourceType->begin(), t.resourceType->end(), request.resourceType) == 0)
        continue;
      if (t.ifDomain && !onSite(page, *t.ifDomain)) continue;
      // With no page host, `onSite` is false for the names in use, so rules with `ifDomain` drop
      // out above while rules with `unlessDomain` still apply.
      if (t.unlessDomain && onSite(page, *t.unlessDomain)) continue;
      if (t.loadType) {
        const std::string host = lower(hostOf(request.url));
        // A load without a page counts as first-party. Only the first entry of `loadType` is read,
        // so a rule naming both kinds would be judged by whichever comes first.
        const bool third = !page.empty() && registrableDomain(host) != registrableDomain(page);
        if (third != (t.loadType->at(0) == "third-party")) continue;
      }
      // The two flags are kept apart so that a block wins over blocked cookies in either order. An
      // exception clears both: block, exception, block-cookies ends as cookies blocked.
      if (rule.action.type == "block") blocked = true;
      if (rule.action.type == "block-cookies") cookies = true;
      if (rule.action.type == "ignore-previous-rules") blocked = cookies = false;
    }
    return blocked ? D::block : cookies ? D::blockCookies : D::allow;
  }

 protected:
  static std::string lower(std::string_view text) {
    std::string out(text);
    // The parameter is an unsigned char because `std::tolower` is undefined for negative values,
    // which bytes above 127 may have as plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
  }

  const std::vector<ContentRule>& rules_;

 private:
  static std::string hostOf(std::string_view url) {
    const std::size_t start = url.find("://") + 3;
    std::string_view rest = url.substr(start);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    return std::string(rest.substr(0, rest.find(':')));
  }
  static bool onSite(const std::string& host, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // Drops the first character as the leading star, so the names must be in the form `*a.com`;
      // an exact name such as `site.org` would lose a letter. The dot in the comparison keeps
      // `ba.com` from counting as part of `a.com`.
      const std::string bare = name.substr(1);
      if (host == bare || (host.size() > bare.size() && host.ends_with("." + bare))) return true;
    }
    return false;
  }
};

// Every filter checked by RE2's own sets.
class PlainScan : public Reference {
 public:
  explicit PlainScan(const std::vector<ContentRule>& rules) : Reference(rules) {
    // Splitting the rules keeps each combined automaton small enough for the memory limit set
    // below.
    constexpr std::size_t chunk = 2000;
    for (std::size_t start = 0; start < rules.size(); start += chunk) {
      // Case sensitivity belongs to a whole set and not to a single filter, so each chunk is split
      // into two sets.
      for (const bool sensitive : {false, true}) {
        RE2::Options options;
        options.set_case_sensitive(sensitive);
        // 64 << 20 is 67,108,864 bytes, or 64 MiB for each set.
        options.set_max_mem(64 << 20);
        options.set_log_errors(false);
        auto set = std::make_unique<RE2::Set>(options, RE2::UNANCHORED);
        std::vector<std::size_t> indices;
        for (std::size_t i = start; i < std::min(rules.size(), start + chunk); ++i) {
          if (rules[i].trigger.urlFilterIsCaseSensitive.value_or(false) != sensitive) continue;
          EXPECT_GE(set->Add(rules[i].trigger.urlFilter, nullptr), 0) << rules[i].trigger.urlFilter;
          // `Add` numbers the filters from zero, so position k in `indices` belongs to filter k of
          // the set. The two must grow together, or hits would be credited to the wrong rules.
          indices.push_back(i);
        }
        if (indices.empty()) continue;
        // RE2 requires a set to be compiled after its last `Add` and before its first `Match`.
        EXPECT_TRUE(set->Compile());
        sets_.push_back({std::move(set), std::move(indices)});
      }
    }
  }

  std::vector<std::vector<std::size_t>> matching(const std::vector<std::string_view>& urls) const override {
    std::vector<std::vector<std::size_t>> matched(urls.size());
    for (std::size_t u = 0; u < urls.size(); ++u) {
      for (const auto& [set, indices] : sets_) {
        std::vector<int> hits;
        // `Match` returns false both for no match and for running out of memory. Only the error
        // kind tells them apart, and an unnoticed failure would look like a rule that does not
        // match.
        RE2::Set::ErrorInfo error{};
        set->Match(urls[u], &hits, &error);
        EXPECT_EQ(error.kind, RE2::Set::kNoError);
        // A hit is a number within the set; `indices` turns it back into a position in the whole
        // list.
        for (const int hit : hits) matched[u].push_back(indices[static_cast<std::size_t>(hit)]);
      }
    }
    return matched;
  }

 private:

  std::vector<std::pair<std::unique_ptr<RE2::Set>, std::vector<std::size_t>>> sets_;
};

// Every filter run by RE2 when the URL holds the texts RE2 itself finds every match of it needs: quick
// enough for whole lists, and owing nothing to our index. The rules are taken a few thousand at a time,
// on two threads, so that memory is used again rather than grown.
class FilteredScan : public Reference {
 public:
  using Reference::Reference;

  std::vector<std::vector<std::size_t>> matching(const std::vector<std::string_view>& urls) const override {
    // RE2 gives the required texts in lower case, so they are searched for in lowered addresses.
    // The original addresses are kept for the real match further down.
    std::vector<std::string> lowered;
    for (const std::string_view url : urls) lowered.push_back(lower(url));
    // Shared by both workers. Each `fetch_add` hands out a different starting index, so no rule is
    // taken twice and none is left out.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      constexpr std::size_t chunk = 4000;
      // Each worker collects into its own vectors, so no lock is needed.
      std::vector<std::vector<std::size_t>> matched(urls.size());
      for (std::size_t first = next.fetch_add(chunk); first < rules_.size(); first = next.fetch_add(chunk)) {
        // The 3 is the least length of a required text, and the grouping by three characters below
        // depends on it.
        re2::FilteredRE2 filtered(3);
        for (std::size_t i = first; i < std::min(rules_.size(), first + chunk); ++i) {
          RE2::Options options;
          options.set_case_sensitive(rules_[i].trigger.urlFilterIsCaseSensitive.value_or(false));
          options.set_log_errors(false);
          int id = 0;
          EXPECT_EQ(filtered.Add(rules_[i].trigger.urlFilter, options, &id), RE2::NoError);
        }
        std::vector<std::string> texts;
        // Must follow the last `Add` of this chunk and come before `AllMatches`; it fills `texts`,
        // whose positions are the numbers `AllMatches` expects.
        filtered.Compile(&texts);
        // The texts by their first three characters; RE2 keeps none shorter.
        std::unordered_map<std::string_view, std::vector<int>> byStart;
        for (std::size_t t = 0; t < texts.size(); ++t) {
          EXPECT_GE(texts[t].size(), 3u);
          // The keys are views into `texts`, which therefore must not change while `byStart` is in
          // use.
          byStart[std::string_view(texts[t]).substr(0, 3)].push_back(static_cast<int>(t));
        }
        for (std::size_t u = 0; u < urls.size(); ++u) {
          const std::string_view text = lowered[u];
          std::vector<int> found;
          // Written as a sum and not as `size() - 3`, which would wrap around for addresses
          // shorter than three characters.
          for (std::size_t start = 0; start + 3 <= text.size(); ++start)
            if (const auto at = byStart.find(text.substr(start, 3)); at != byStart.end())
              for (const int t : at->second)
                if (text.substr(start).starts_with(texts[static_cast<std::size_t>(t)])) found.push_back(t);
          // A text that occurs twice in an address is found twice, and one at a later place may
          // have a lower number; sorting brings equal numbers together so that `unique` can remove
          // them.
          std::sort(found.begin(), found.end());
          found.erase(std::unique(found.begin(), found.end()), found.end());
          std::vector<int> hits;
          // Gets the address in its original case, so that case-sensitive filters are judged
          // correctly; the lowered copy served only to choose candidates.
          filtered.AllMatches(urls[u], found, &hits);
          // Numbers start again at zero in each chunk: hit 5 in the chunk that begins at 4000 is
          // rule 4005.
          for (const int hit : hits) matched[u].push_back(first + static_cast<std::size_t>(hit));
        }
      }
      return matched;
    };
    // The second worker uses this function's locals by reference, so its result must be fetched
    // before they go out of scope.
    auto other = std::async(std::launch::async, work);
    std::vector<std::vector<std::size_t>> matched = work();
    std::vector<std::vector<std::size_t>> more = other.get();
    // Joins the two halves without regard to list order, which `decide` restores.
    for (std::size_t u = 0; u < urls.size(); ++u) matched[u].insert(matched[u].end(), more[u].begin(), more[u].end());
    return matched;
  }
};

// Filters written directly as regular expressions, which the converter never makes but a rule list may
// hold: optional and repeated characters, groups, alternatives and classes must not lead the index astray.
const char* const unusualFilters[] = {
    "ab+cde/",      "/x?trk/",  "(foo|bar)/track",          "/pixel\\d/", "/colou?r/",      "[0-9]ads/", "/ad(s)?/",
    "banner|promo", "/Beacon/", "^http://plain\\.org/ads/", "/aa{2}xyz/", "\\.gif\\?stats="};

// Requests made from the lists' own hosts and path pieces and from ordinary sites, on ordinary pages and
// on none, of every resource type; `ordinaryShare` in a hundred are made of ordinary sites and pieces only,
// `exceptionShare` in a hundred are the very loads an exception of the lists lets through, on its site.
class Requests {
 public:
  Requests(const std::string& lists, std::mt19937& random, unsigned ordinaryShare = 0, unsigned exceptionShare = 0)
      : random_(random), ordinaryShare_(ordinaryShare), exceptionShare_(exceptionShare) {
    for (const std::string_view line : FilterListConverter::lines(lists)) {
      // Keeps about one line in a hundred. A number is drawn for each line, comments included, so
      // a change in the lists shifts the later choices.
      if (random_() % 100 != 0) continue;
      std::string_view pattern = line.substr(0, line.find('$'));
      if (pattern.starts_with("@@")) {
        // After it is recorded as a load of its own, the exception goes on through the code below,
        // so its host and path also join the general pools.
        pattern.remove_prefix(2);
        addException(pattern, line.find('$') == std::string_view::npos ? "" : line.substr(line.find('$') + 1));
      }
      if (pattern.starts_with("||")) {
        pattern.remove_prefix(2);
        const std::size_t end = pattern.find_first_of("^/*|:");
        hosts_.emplace_back(pattern.substr(0, end));
        // Keeps what follows the host only when it is a path: `||a.com/x^` gives the piece `/x^`,
        // while `||a.com^` gives a host alone.
        if (end != std::string_view::npos && pattern[end] == '/') pieces_.emplace_back(pattern.substr(end));
      } else if (!pattern.empty() && pattern.find_first_of("#!@[") == std::string_view::npos) {
        pieces_.emplace_back(pattern);
      }
    }
  }

  struct Made {
    std::string url;
    std::string page;
    const char* type;
    RuleRequest request() const { return {url, page, type}; }
  };

  template <class List>
  const auto& pick(const List& list) {
    // The list must not be empty, since the remainder by zero is undefined. That is why the pools
    // of hosts and pieces start with entries of their own.
    return list[random_() % std::size(list)];
  }

  Made next(int n) {
    // With a share of zero the condition stops before drawing a number, so the setting leaves the
    // random sequence untouched.
    if (exceptionShare_ > 0 && random_() % 100 < exceptionShare_ && !exceptions_.empty()) {
      Made made = pick(exceptions_);
      // Fills what the exception left open, on the copy: a filter without a site or type gets a
      // new random one each time it is picked.
      if (made.page.empty()) made.page = pick(hosts_);
      if (made.type == nullptr) made.type = types[random_() % std::size(types)];
      return made;
    }
    const bool ordinary = ordinaryShare_ > 0 && random_() % 100 < ordinaryShare_;
    std::string piece = ordinary ? ordinaryPieces[random_() % std::size(ordinaryPieces)] : pick(pieces_);
    // Replaces filter signs by characters they can stand for: `ad^*` becomes `ad/x`, and then
    // `/p/ad/x` with the prefix below.
    for (char& c : piece) {
      if (c == '*')
        c = 'x';
      else if (c == '^')
        c = '/';
      else if (c == '|')
        c = '/';
    }
    if (!piece.starts_with('/')) piece = "/p/" + piece;
    std::string url = std::string(random_() % 2 ? "https://" : "http://") + pick(prefixes) +
                      (ordinary ? std::string(ordinaryHosts[random_() % std::size(ordinaryHosts)]) : pick(hosts_)) + piece +
                      (random_() % 3 == 0 ? "?q=" + std::to_string(n) : "");
    // About one request in four has no page, which exercises the first-party rule for such loads.
    std::string page = random_() % 4 == 0 ? std::string() : std::string(pick(prefixes)) + pick(hosts_);
    return {std::move(url), std::move(page), types[random_() % std::size(types)]};
  }

 private:
  // The load an exception line names: its address with wildcards filled in, its first site, its first type.
  void addException(std::string_view pattern, std::string_view options) {
    // Leaves out lines that hold a hiding filter or other special signs, since no address can be
    // made from them.
    if (pattern.empty() || pattern.find_first_of("#!@[") != std::string_view::npos) return;
    std::string url;
    if (pattern.starts_with("||"))
      url = "https://" + std::string(pattern.substr(2));
    else if (pattern.starts_with("|"))
      url = std::string(pattern.substr(1));
    else
      url = "https://example.com/p/" + std::string(pattern);
    for (char& c : url) {
      if (c == '*') c = 'x';
      if (c == '^' || c == '|') c = '/';
    }
    // A null type and an empty page mean that the line named none; `next` fills them in.
    Made made{url, {}, nullptr};
    // Pairs the option names of filter lists with the type names of the rule format; only the
    // first one found in a line is used.
    static constexpr std::pair<std::string_view, const char*> typeNames[] = {
        {"script", "script"}, {"image", "image"}, {"stylesheet", "style-sheet"}, {"subdocument", "document"},
        {"xmlhttprequest", "raw"}, {"font", "font"}, {"media", "media"}, {"document", "document"}};
    for (std::size_t start = 0; start < options.size();) {
      std::size_t end = options.find(',', start);
      if (end == std::string_view::npos) end = options.size();
      const std::string_view option = options.substr(start, end - start);
      if (option.starts_with("domain=") && made.page.empty()) {
        // `domain=` has 7 characters. For `domain=a.com|b.com` the site is `a.com`; without a `|`
        // the length stays huge after the subtraction and `substr` takes the rest. An excluded
        // site is not used, since the exception would not apply there.
        const std::string_view site = option.substr(7, option.find('|') - 7);
        if (!site.starts_with('~')) made.page = site;
      }
      for (const auto& [optionName, type] : typeNames)
        if (option == optionName && made.type == nullptr) made.type = type;
      // Steps over the comma. After the last option `start` lies beyond the size, which ends the
      // loop.
      start = end + 1;
    }
    exceptions_.push_back(std::move(made));
  }

  static constexpr const char* types[] = {"document", "image",        "style-sheet", "script", "font",
                                          "raw",      "svg-document", "media",       "popup"};
  // The empty prefix is listed twice, so two hosts in five stay as they are.
  static constexpr const char* prefixes[] = {"", "", "www.", "cdn.", "a.b."};
  static constexpr const char* ordinaryHosts[] = {"example.com", "news.bbc.co.uk", "github.com", "www.wikipedia.org",
                                                  "shop.example.co.uk", "cdn.jsdelivr.net", "fonts.gstatic.com"};
  static constexpr const char* ordinaryPieces[] = {"/",
                                                   "/index.html",
                                                   "/static/js/app.min.js",
                                                   "/images/2024/photo.jpg",
                                                   "/api/v2/items?id=7&sort=new",
                                                   "/wiki/Main_Page",
                                                   "/css/site.css?v=3",
                                                   "/fonts/inter.woff2"};
  std::mt19937& random_;
  unsigned ordinaryShare_;
  unsigned exceptionShare_;
  std::vector<Made> exceptions_;
  // `plain.org` is here for the unusual filter that names it as a whole host, which random list
  // hosts would hardly produce.
  std::vector<std::string> hosts_ = {"example.com",       "news.bbc.co.uk", "github.com",
                                     "www.wikipedia.org", "plain.org",      "shop.example.co.uk"};
  // Several pieces are aimed at the unusual filters: `/abbbcde/` meets `ab+cde/`, `/pixel7/` meets
  // the digit class, and `/1ads/` meets `[0-9]ads/`.
  std::vector<std::string> pieces_ = {"/",        "/index.html", "/ads/",   "/track",    "/images/logo.png",
                                      "/Beacon/", "/pixel7/",    "/color/", "/abbbcde/", "/foo/track",
                                      "/1ads/"};
};

// Answers `count` requests by the indexed matcher and the reference; returns how many were blocked.
int compare(const std::vector<ContentRule>& rules, const Reference& reference, Requests& requests, int count) {
  // The reference passed in must have been built from these same rules, or differences would say
  // nothing about the matcher.
  const RuleMatcher matcher(rules, false);
  std::vector<Requests::Made> made;
  std::vector<std::string_view> urls;
  for (int n = 0; n < count; ++n) made.push_back(requests.next(n));
  // A second loop, because the views point into `made`: if it still grew, its strings could move
  // and leave the views dangling.
  for (const Requests::Made& one : made) urls.push_back(one.url);
  const std::vector<std::vector<std::size_t>> matched = reference.matching(urls);
  int blocked = 0;
  int disagreements = 0;
  for (std::size_t n = 0; n < made.size(); ++n) {
    const RuleDecision indexed = matcher.decide(made[n].request());
    const RuleDecision plain = reference.decide(made[n].request(), matched[n]);
    if (indexed == D::block) ++blocked;
    // Counts each difference but describes only the first 20, so a broken index does not flood the
    // output.
    if (indexed != plain && ++disagreements <= 20)
      ADD_FAILURE() << made[n].url << " on " << made[n].page << " as " << made[n].type << ": indexed " << name(indexed)
                    << ", reference " << name(plain);
  }
  EXPECT_EQ(disagreements, 0);
  std::cout << rules.size() << " rules; " << blocked << " of " << count << " requests blocked\n";
  return blocked;
}

std::vector<ContentRule> withUnusualFilters(std::vector<ContentRule> rules) {
  // Added after the given rules, so no exception among those can lift them.
  for (const char* filter : unusualFilters) {
    ContentRule rule;
    rule.trigger.urlFilter = filter;
    rule.action.type = "block";
    rules.push_back(rule);
  }
  const std::vector<ContentRule> trackers = parseRuleList(TrackerRules::json());
  // Relies on the hiding rule being the last of the tracker list.
  rules.insert(rules.end(), trackers.begin(), trackers.end() - 1);  // the hiding rule concerns no load
  return rules;
}

TEST(RuleMatcher, AgreesWithAPlainScanOfEveryRule) {
  const std::string easyList = EasyListBundle::easyList().value_or("");
  const std::string easyPrivacy = EasyListBundle::easyPrivacy().value_or("");
  if (easyList.empty() || easyPrivacy.empty()) GTEST_SKIP() << "the packaged filter lists are not installed";

  // A sample of both lists' rules in their order, exceptions included, so that the scan stays quick.
  std::mt19937 random(84);
  std::vector<ContentRule> sample;
  for (const std::string* list : {&easyList, &easyPrivacy})
    for (ContentRule& rule : FilterListConverter::networkRules(*list).rules)
      if (random() % 150 == 0) sample.push_back(std::move(rule));
  const std::vector<ContentRule> rules = withUnusualFilters(std::move(sample));
  Requests requests(easyList + "\n" + easyPrivacy, random);
  // Asks for more than 10,000 blocked out of 100,000, so that agreement does not come merely from
  // both sides allowing nearly everything.
  EXPECT_GT(compare(rules, PlainScan(rules), requests, 100000), 10000);
}

TEST(RuleMatcher, AgreesWithAFilteredScanOfWholeLists) {
  const std::string easyList = EasyListBundle::easyList().value_or("");
  const std::string easyPrivacy = EasyListBundle::easyPrivacy().value_or("");
  if (easyList.empty() || easyPrivacy.empty()) GTEST_SKIP() << "the packaged filter lists are not installed";

  std::vector<ContentRule> all = FilterListConverter::networkRules(easyList).rules;
  // Joined into one list, the exceptions of EasyPrivacy also lift blocks of EasyList, unlike
  // separate lists passed to `decideAll`. The matcher and the reference see the same order, so
  // they stay comparable.
  for (ContentRule& rule : FilterListConverter::networkRules(easyPrivacy).rules) all.push_back(std::move(rule));
  const std::vector<ContentRule> rules = withUnusualFilters(std::move(all));
  std::mt19937 random(1984);
  // About 20 loads in a hundred come from exceptions. Of the remaining 80, 40 in a hundred are
  // ordinary, which makes 32, and some 48 are built from the lists' hosts and pieces.
  Requests requests(easyList + "\n" + easyPrivacy, random, 40, 20);
  const int blocked = compare(rules, FilteredScan(rules), requests, 3000);
  EXPECT_GT(blocked, 300);
  // Together with the lower bound this demands that at least a tenth of the loads are blocked and
  // a tenth are not, so both answers are really compared.
  EXPECT_LT(blocked, 2700);
}

}  // namespace rule_matcher_tests
