/*
 * Turns a text table of host names into a content-rule list in JSON. The table is parsed once into
 * a shared host list, each host becomes an anchored URL pattern, and the rules are put together in
 * a fixed order: host blocks, cookie blocking, then hiding. Only the parsed hosts and the
 * selectors are kept between calls.
 */
#include "Rules/TrackerRules.hpp"

#include <nlohmann/json.hpp>

#include "EmbeddedFiles.hpp"

namespace sundrelane::web::TrackerRules {

namespace {

// The host and any subdomain of it, followed by a port or a path: "ad.example.com/x" and "example.com:8080"
// match "example.com", "badexample.com" and "example.com.evil.net" do not.
std::string hostFilter(const std::string& host) {
  // The optional group must end in a dot, so a subdomain is matched only at a label boundary, and
  // it excludes "/" and ":" so that it cannot run on into a port or path. "a.com" gives
  // "^https?://([^/:]+\.)?a\.com[:/]".
  std::string filter = "^https?://([^/:]+\\.)?";
  for (const char c : host) {
    if (c == '.') filter += '\\';
    filter += c;
  }
  filter += "[:/]";
  return filter;
}

}  // namespace

std::vector<std::string> hostNames(std::string_view table) {
  std::vector<std::string> hosts;
  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view line = table.substr(start, end - start);
    // Stripped before the tests below, so that a blank line ending in CRLF counts as empty.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && !line.starts_with('#') && line.find('/') == std::string_view::npos)
      hosts.emplace_back(line);
    // On a last line without a newline, this moves past the end and stops the loop: for "a\nb",
    // start goes 0, 2, 4.
    start = end + 1;
  }
  return hosts;
}

const std::vector<std::string>& domains() {
  static const std::vector<std::string> hosts = hostNames(EmbeddedFiles::text("tracker-hosts.txt"));
  return hosts;
}

const std::vector<std::string>& hiddenSelectors() {
  static const std::vector<std::string> selectors = {
      ".adsbygoogle",
      "ins.adsbygoogle",
      "[id^='google_ads']",
      "[id^='div-gpt-ad']",
      "[class*='sponsored-content']",
      ".ad-banner",
      ".advert",
      "iframe[src*='doubleclick']",
      "[data-ad-slot]",
      "[id^='ad-slot']",
      "[aria-label='Advertisement']",
      ".Advertisement",
      ".ad-container",
      ".ad-wrapper",
      "[id^='taboola']",
      ".trc_related_container",
      ".OUTBRAIN",
      "[data-widget-id^='outbrain']",
      "[id^='teads']",
  };
  return selectors;
}

std::string json() { return json(domains(), hiddenSelectors()); }

std::string json(const std::vector<std::string>& hosts, const std::vector<std::string>& selectors) {
  // In the braces below, a list made up only of pairs that start with a string becomes a JSON
  // object; array() keeps this value a list.
  const nlohmann::json thirdParty = nlohmann::json::array({"third-party"});
  nlohmann::json rules = nlohmann::json::array();
  for (const std::string& host : hosts)
    rules.push_back({{"trigger", {{"url-filter", hostFilter(host)}, {"load-type", thirdParty}}},
                     {"action", {{"type", "block"}}}});
  rules.push_back({{"trigger", {{"url-filter", ".*"}, {"load-type", thirdParty}}},
                   {"action", {{"type", "block-cookies"}}}});
  std::string joined;
  for (const std::string& selector : selectors) {
    if (!joined.empty()) joined += ", ";
    joined += selector;
  }
  rules.push_back({{"trigger", {{"url-filter", ".*"}}},
                   {"action", {{"type", "css-display-none"}, {"selector", joined}}}});
  // dump() throws type_error when a string is not valid UTF-8; one such host or selector empties
  // the whole list.
  try {
    return rules.dump();
  } catch (const nlohmann::json::type_error&) {
    return "[]";
  }
}

}  // namespace sundrelane::web::TrackerRules
