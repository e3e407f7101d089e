/*
 * Checks the tracker-blocking rule list that TrackerRules emits as JSON, from its host table to
 * the finished rules. Some tests read the built-in table and list, and others pass small tables,
 * hosts or selectors of their own so that parsing, filters and rule order can be checked apart
 * from the real data. The built-in list is also compared with a golden fixture, so a change to the
 * table has to be matched there and in the pinned counts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Rules/TrackerRules.hpp"

namespace tracker_rules_tests {

using namespace sundrelane::web;

nlohmann::json builtIn() { return nlohmann::json::parse(TrackerRules::json()); }

TEST(TrackerRules, TableHoldsOnlyWellFormedDistinctHostNames) {
  const std::vector<std::string>& hosts = TrackerRules::domains();
  EXPECT_EQ(hosts.size(), 152u);
  // Each dot-separated label must begin and end with a letter or digit and at least two labels are
  // needed, so "a-.com", "localhost" and upper case all fail.
  const std::regex hostName("[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)+");
  std::set<std::string> seen;
  for (const std::string& host : hosts) {
    EXPECT_TRUE(std::regex_match(host, hostName)) << host;
    EXPECT_GE(host.size(), 6u) << host;
    EXPECT_LE(host.size(), 33u) << host;
    // insert() returns false in second when the host is already in the set, which exposes a
    // duplicate.
    EXPECT_TRUE(seen.insert(host).second) << "listed twice: " << host;
  }
}

TEST(TrackerRules, TakesOnlyTheTablesHostNames) {
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> expected;
  };
  // An entry with a path is dropped whole, not cut down to its host: "b.com/track" yields nothing.
  // The last line counts even without a line end.
  const Case cases[] = {
      {"comment and blank lines", "# source, licence\n\na.com\n\nb.org\n", {"a.com", "b.org"}},
      {"an entry with a path", "a.com\nb.com/track\nc.net", {"a.com", "c.net"}},
      {"line ends of either kind", "a.com\r\nb.com\r\n", {"a.com", "b.com"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TrackerRules::hostNames(c.table), c.expected) << c.name;
}

TEST(TrackerRules, ListMatchesItsGoldenCopy) {
  std::ifstream file(ORVIK_WEB_FIXTURES_DIR "/tracker-rules.json");
  ASSERT_TRUE(file) << "missing fixture";
  std::stringstream golden;
  golden << file.rdbuf();
  // Comparing parsed values ignores whitespace and key order, but the order of the rules still
  // counts.
  EXPECT_EQ(builtIn(), nlohmann::json::parse(golden.str()));
}

TEST(TrackerRules, BlocksEachHostForThirdPartiesThenCookiesThenHidesBoxes) {
  const nlohmann::json rules = builtIn();
  const std::vector<std::string>& hosts = TrackerRules::domains();
  // Fatal on mismatch, because the indexing below relies on it: with 152 hosts, the cookie rule is
  // at 152 and the hiding rule at 153.
  ASSERT_EQ(rules.size(), hosts.size() + 2);
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    EXPECT_EQ(rules[i]["action"], nlohmann::json({{"type", "block"}})) << hosts[i];
    EXPECT_EQ(rules[i]["trigger"]["load-type"], nlohmann::json::array({"third-party"})) << hosts[i];
  }
  const nlohmann::json& cookies = rules[hosts.size()];
  EXPECT_EQ(cookies, nlohmann::json::parse(R"({"trigger":{"url-filter":".*","load-type":["third-party"]},)"
                                           R"("action":{"type":"block-cookies"}})"));
  const nlohmann::json& hiding = rules[hosts.size() + 1];
  EXPECT_EQ(hiding["trigger"], nlohmann::json::parse(R"({"url-filter":".*"})"));
  EXPECT_EQ(hiding["action"]["type"], "css-display-none");
  const std::string selector = hiding["action"]["selector"];
  EXPECT_TRUE(selector.starts_with(".adsbygoogle, ins.adsbygoogle, ")) << selector;
  EXPECT_TRUE(selector.ends_with(", [id^='teads']")) << selector;
  EXPECT_EQ(TrackerRules::hiddenSelectors().size(), 19u);
}

// The filter of the block rule for `host` in a list built from `hosts`, as a regular expression (the
// rule dialect's constructs used here read the same in ECMAScript).
std::regex filterFor(const std::string& host) {
  // With a single host its block rule comes first, hence index 0.
  const nlohmann::json rules = nlohmann::json::parse(TrackerRules::json({host}, {}));
  return std::regex(rules[0]["trigger"]["url-filter"].get<std::string>());
}

TEST(TrackerRules, HostFilterMatchesTheHostAndItsSubdomainsOnly) {
  struct Case {
    std::string host;
    std::string url;
    bool matches;
  };
  // The near misses probe both ends of the host, and the "x" hosts would match if a dot in the
  // filter were left unescaped. A URL that ends right after the host does not match; a slash or
  // port must follow.
  const Case cases[] = {
      {"doubleclick.net", "https://doubleclick.net/x", true},
      {"doubleclick.net", "http://ad.g.doubleclick.net:443/", true},
      {"doubleclick.net", "https://doubleclick.net:8080", true},
      {"doubleclick.net", "https://notdoubleclick.net/", false},
      {"doubleclick.net", "https://doubleclick.net.example.com/", false},
      {"doubleclick.net", "https://doubleclick.network/", false},
      {"doubleclick.net", "https://doubleclick.net", false},
      {"doubleclick.net", "ftp://doubleclick.net/", false},
      {"doubleclick.net", "https://example.com/?doubleclick.net/", false},
      {"pagead2.googlesyndication.com", "https://pagead2.googlesyndication.com/x", true},
      {"pagead2.googlesyndication.com", "https://pagead2xgooglesyndicationxcom/x", false},
      {"pagead2.googlesyndication.com", "https://pagead2.googlesyndicationxcom/x", false},
  };
  // regex_search accepts a match anywhere in the URL, so the filter itself must be anchored to
  // reject the host inside a query string.
  for (const Case& c : cases)
    EXPECT_EQ(std::regex_search(c.url, filterFor(c.host)), c.matches) << c.host << " " << c.url;
}

TEST(TrackerRules, EmptyTableStillStripsCookiesAndHides) {
  const nlohmann::json rules = nlohmann::json::parse(TrackerRules::json({}, {"a", "b"}));
  // No hosts leaves 0 + 2 rules, so the cookie rule moves up to index 0.
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0]["action"]["type"], "block-cookies");
  EXPECT_EQ(rules[1]["action"]["selector"], "a, b");
}

}  // namespace tracker_rules_tests
