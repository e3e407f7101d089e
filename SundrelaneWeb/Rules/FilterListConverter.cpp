/*
 * Turns filter list text into WebKit content-blocker rules. networkRules takes the lines that
 * block or allow loads, hidingRules those that hide page elements, and each passes over the
 * other's lines; both share the splitting, trimming and domain parsing. The order of the output
 * matters, because "ignore-previous-rules" cancels only rules that stand before it, so exceptions
 * are collected and written last. A line that uses an unsupported feature gives no rule, since a
 * loose translation could block or hide too much.
 */
#include "Rules/FilterListConverter.hpp"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace sundrelane::web::FilterListConverter {

namespace {

constexpr std::string_view domainAnchor = "^[a-z][a-z0-9.+-]*://([^/?#]*\\.)?";
constexpr std::string_view separator = "[^a-zA-Z0-9_.%-]";
constexpr std::string_view finalSeparator = "([^a-zA-Z0-9_.%-].*)?$";

// The full set from which networkRule subtracts the types a "~" option names.
const std::vector<std::string> allResourceTypes = {"document", "image", "style-sheet", "script", "font",
                                                   "raw",      "svg-document", "media", "popup"};

// Several options share a type, such as "websocket" and "ping" for "raw", so networkRule has to
// remove duplicates. The transparent std::less<> lets a string_view be looked up without making a
// string.
const std::map<std::string, std::string, std::less<>>& typeMap() {
  static const std::map<std::string, std::string, std::less<>> map = {
      {"script", "script"},   {"image", "image"},      {"stylesheet", "style-sheet"}, {"font", "font"},
      {"media", "media"},     {"object", "media"},     {"xmlhttprequest", "raw"},     {"websocket", "raw"},
      {"other", "raw"},       {"ping", "raw"},         {"subdocument", "document"},   {"popup", "popup"}};
  return map;
}

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHostChar(char c) { return isAsciiAlnum(c) || c == '.' || c == '-'; }

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters stay whole.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Blanks and tabs, with the horizontal spaces of Unicode written in UTF-8 (no-break, Ogham, the spaces from
// U+2000 to U+200A, U+202F, U+205F and U+3000).
std::size_t leadingSpace(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s[0] == ' ' || s[0] == '\t') return 1;
  if (s.size() >= 2 && b(0) == 0xC2 && b(1) == 0xA0) return 2;
  if (s.size() >= 3) {
    if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
    if (b(0) == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xAF)) return 3;
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
    if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
  }
  return 0;
}

// Tries the last one, two and three bytes and accepts a space only if it fills them exactly. The
// lead bytes tested cannot occur inside another UTF-8 character, so no character is cut in half.
std::size_t trailingSpace(std::string_view s) {
  for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
    if (leadingSpace(s.substr(s.size() - n)) == n) return n;
  return 0;
}

std::string_view trim(std::string_view s) {
  while (std::size_t n = leadingSpace(s)) s.remove_prefix(n);
  while (std::size_t n = trailingSpace(s)) s.remove_suffix(n);
  return s;
}

bool ignored(std::string_view line) { return line.empty() || line.starts_with('!') || line.starts_with('['); }

bool containsAny(std::string_view line, std::initializer_list<std::string_view> markers) {
  return std::any_of(markers.begin(), markers.end(),
                     [&](std::string_view m) { return line.find(m) != std::string_view::npos; });
}

// Matches any address; callers narrow it by domain or give it a selector.
ContentRule everyLoad(std::string type) {
  ContentRule rule;
  rule.trigger.urlFilter = ".*";
  rule.action.type = std::move(type);
  return rule;
}

}  // namespace

std::string json(const std::vector<ContentRule>& rules) {
  try {
    // dump() throws a type_error when a string is not valid UTF-8; the whole list then becomes
    // empty, not just that rule.
    return nlohmann::ordered_json(rules).dump();
  } catch (const nlohmann::json::type_error&) {
    return "[]";
  }
}

// The pieces are views into the given text, which must outlive them. Empty lines are dropped, so
// an index into the result is not a line number of the file.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  std::size_t i = 0;
  // Ends a line at `end` and moves both positions past a line break of `width` bytes. It is the
  // only place that moves `start`, so a break of several bytes leaves none of them in the next
  // line.
  const auto cut = [&](std::size_t end, std::size_t width) {
    if (end > start) out.push_back(text.substr(start, end - start));
    i = end + width;
    start = i;
  };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\v' || c == '\f') {
      cut(i, 1);
    } else if (c == '\r') {
      cut(i, i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      cut(i, 2);
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      cut(i, 3);
    } else {
      ++i;
    }
  }
  // The last line may have no line break after it.
  if (text.size() > start) out.push_back(text.substr(start));
  return out;
}

std::string version(std::string_view text) {
  const std::vector<std::string_view> all = lines(text);
  // Looks at the first 20 lines that are not empty. "! Version:" is 10 characters long, hence the
  // substr.
  for (std::size_t i = 0; i < all.size() && i < 20; ++i)
    if (all[i].starts_with("! Version:")) return std::string(trim(all[i].substr(10)));
  return "unknown";
}

// Builds a regular expression from a filter pattern: anchors first, then character by character.
// "||ads.example^" becomes domainAnchor, "ads\.example" and finalSeparator. An empty pattern or a
// lone "|" matches everything.
std::string urlFilter(std::string_view pattern) {
  std::string out;
  if (pattern.starts_with("||")) {
    out = domainAnchor;
    pattern.remove_prefix(2);
  } else if (pattern.starts_with('|')) {
    out = "^";
    pattern.remove_prefix(1);
  }
  bool endAnchor = false;
  // Taken off before the loop, so a "^" in front of it counts as the last character and gets
  // finalSeparator.
  if (pattern.ends_with('|')) {
    endAnchor = true;
    pattern.remove_suffix(1);
  }
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*') {
      out += ".*";
    } else if (c == '^') {
      out += i + 1 == pattern.size() ? finalSeparator : separator;
    } else if (std::string_view(".+?()[]{}\\$|").find(c) != std::string_view::npos) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  // finalSeparator already ends in "$", so a pattern such as "a^|" gets no second one.
  if (endAnchor && !out.ends_with('$')) out += '$';
  if (out.empty() || out == "^") return ".*";
  // The expression may match anywhere in the address, so a leading ".*" adds nothing: "*ads"
  // becomes "ads". The size test keeps a lone ".*" from becoming empty.
  if (out.starts_with(".*") && out.size() >= 3) return out.substr(2);
  return out;
}

// Gives the included names first and the "~" ones second: "a.com|~b.a.com" with '|' gives
// {"*a.com"} and {"*b.a.com"}. The "*" in front makes WebKit cover subdomains too. One unusable
// name, such as "a.*", refuses the whole text, because leaving it out would change where the rule
// applies.
std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> domains(std::string_view text,
                                                                                      char separatorChar) {
  std::pair<std::vector<std::string>, std::vector<std::string>> result;
  std::size_t start = 0;
  // `<=` lets the loop meet an empty last piece, which is skipped; since `start` moves past each
  // separator, it ends after that piece.
  while (start <= text.size()) {
    std::size_t end = text.find(separatorChar, start);
    if (end == std::string_view::npos) end = text.size();
    std::string name = lower(text.substr(start, end - start));
    start = end + 1;
    if (name.empty()) continue;
    const bool excluded = name.starts_with('~');
    if (excluded) name.erase(0, 1);
    if (name.empty() || !std::all_of(name.begin(), name.end(), isHostChar) || name.ends_with('.'))
      return std::nullopt;
    (excluded ? result.second : result.first).push_back("*" + name);
  }
  return result;
}

// Accepts only a pattern that names a whole host: "||Example.com^" gives "example.com", while
// "||example.com/ads" gives nothing.
std::optional<std::string> plainSite(std::string_view pattern) {
  if (!pattern.starts_with("||")) return std::nullopt;
  pattern.remove_prefix(2);
  if (pattern.ends_with('^')) pattern.remove_suffix(1);
  if (pattern.empty() || !std::all_of(pattern.begin(), pattern.end(), isHostChar)) return std::nullopt;
  return lower(pattern);
}

// Decides whether a selector may be used. hidingRules joins many selectors into one list, and in
// CSS a single invalid selector spoils the whole list, so anything doubtful is refused.
bool isSafeSelector(std::string_view selector) {
  if (selector.empty() || selector.size() > 499) return false;
  for (const char c : selector)
    if (static_cast<unsigned char>(c) > 0x7F || c == '{' || c == '}') return false;
  std::string reduced;
  char quote = 0;
  int depth = 0;
  for (const char c : selector) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      depth = std::max(0, depth - 1);
    } else if (depth == 0) {
      reduced += c;
    }
  }
  if (quote != 0 || depth != 0) return false;
  static constexpr std::string_view allowed[] = {":not(",         ":nth-child(",  ":nth-of-type(",
                                                 ":first-child",   ":last-child",  ":only-child",
                                                 ":first-of-type", ":last-of-type", ":empty"};
  std::string_view rest = reduced;
  // Each ":" left must begin one of the allowed forms. Only the opening ":not(" is consumed, so
  // its content is checked as well and ":not(:hover)" is refused. "::before" fails at its first
  // colon.
  while (!rest.empty()) {
    if (rest.front() != ':') {
      rest.remove_prefix(1);
      continue;
    }
    const auto match = std::find_if(std::begin(allowed), std::end(allowed),
                                    [&](std::string_view p) { return rest.starts_with(p); });
    if (match == std::end(allowed)) return false;
    rest.remove_prefix(match->size());
  }
  return true;
}

// Translates one trimmed line: the "@@" mark comes off first, then the options after "$" are read,
// then the rule is built. Each refusal returns the default outcome. The caller must have removed
// comments and hiding lines.
NetworkOutcome networkRule(std::string_view line) {
  const NetworkOutcome skip;
  if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
    return skip;
  const bool exception = line.starts_with("@@");
  if (exception) line.remove_prefix(2);

  std::string_view pattern = line;
  std::vector<std::string> options;
  // The last "$" starts the options, since an address may contain others. Text after it with
  // characters no option uses refuses the line.
  if (const std::size_t dollar = line.rfind('$'); dollar != std::string_view::npos) {
    const std::string_view optionText = line.substr(dollar + 1);
    if (optionText.empty()) return skip;
    for (const char c : optionText)
      if (!isAsciiAlnum(c) && std::string_view("~,=|.-_*").find(c) == std::string_view::npos) return skip;
    pattern = line.substr(0, dollar);
    std::size_t start = 0;
    while (start <= optionText.size()) {
      std::size_t end = optionText.find(',', start);
      if (end == std::string_view::npos) end = optionText.size();
      if (end > start) options.push_back(lower(optionText.substr(start, end - start)));
      start = end + 1;
    }
  }
  // A pattern between slashes is a regular expression of its own and is not translated. The test
  // needs the options gone, so that "/ads/$script" is recognised too.
  if (pattern.size() >= 2 && pattern.starts_with('/') && pattern.ends_with('/')) return skip;

  std::optional<std::string> loadType;
  bool caseSensitive = false;
  std::vector<std::string> included;
  std::vector<std::string> excluded;
  std::vector<std::string> types;
  std::vector<std::string> excludedTypes;
  bool document = false;
  bool elemHide = false;
  bool genericHide = false;
  for (const std::string& option : options) {
    const std::size_t eq = option.find('=');
    const std::string name = option.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
    if (name == "domain") {
      const auto names = domains(value, '|');
      // A WebKit trigger takes either if-domain or unless-domain, so a line that mixes both kinds
      // has no counterpart.
      if (!names || (!names->first.empty() && !names->second.empty())) return skip;
      if (!names->first.empty()) included = names->first;
      if (!names->second.empty()) excluded = names->second;
      continue;
    }
    // No other option may carry a value; ignoring one would give a rule that does something else.
    if (eq != std::string::npos) return skip;
    if (name == "third-party" || name == "3p") {
      loadType = "third-party";
    } else if (name == "~third-party" || name == "1p" || name == "first-party" || name == "~3p") {
      loadType = "first-party";
    } else if (name == "match-case") {
      // Needed because WebKit compares without regard to case by default. Only the options were
      // lower-cased; the pattern still has its capitals.
      caseSensitive = true;
    } else if (name == "important") {
    } else if (name == "document" || name == "doc") {
      document = true;
    } else if (name == "elemhide" || name == "ehide") {
      elemHide = true;
    } else if (name == "generichide" || name == "ghide") {
      genericHide = true;
    } else if (const auto type = typeMap().find(name); type != typeMap().end()) {
      types.push_back(type->second);
    } else if (name.starts_with('~') && typeMap().contains(std::string_view(name).substr(1))) {
      excludedTypes.push_back(typeMap().find(std::string_view(name).substr(1))->second);
    } else {
      return skip;
    }
  }

  // These options speak of a whole page, not of single loads, so they are taken only in an
  // exception for a plain site without type options, such as "@@||example.com^$elemhide".
  if (elemHide || genericHide || document) {
    if (!exception || !types.empty() || !excludedTypes.empty()) return skip;
    const std::optional<std::string> site = plainSite(pattern);
    if (!site) return skip;
    NetworkOutcome outcome;
    if (elemHide || genericHide) {
      // networkRules makes no rule of this outcome; hidingRules parses the same line again and
      // uses the domain.
      outcome.kind = NetworkOutcome::Kind::cosmeticException;
      outcome.domain = *site;
      outcome.genericOnly = genericHide && !elemHide;
      return outcome;
    }
    // Cancels the rules before it for all loads on pages of that site and its subdomains.
    outcome.kind = NetworkOutcome::Kind::exception;
    outcome.rule = everyLoad("ignore-previous-rules");
    outcome.rule.trigger.ifDomain = std::vector<std::string>{"*" + *site};
    return outcome;
  }

  // Named types and excluded types together have no single clear set, so the line is refused.
  if (!types.empty() && !excludedTypes.empty()) return skip;
  NetworkOutcome outcome;
  outcome.kind = exception ? NetworkOutcome::Kind::exception : NetworkOutcome::Kind::block;
  ContentRule& rule = outcome.rule;
  rule.trigger.urlFilter = urlFilter(pattern);
  if (caseSensitive) rule.trigger.urlFilterIsCaseSensitive = true;
  if (!included.empty()) rule.trigger.ifDomain = included;
  if (!excluded.empty()) rule.trigger.unlessDomain = excluded;
  if (loadType) rule.trigger.loadType = std::vector<std::string>{*loadType};
  if (!types.empty()) {
    // unique removes only neighbours, hence the sort: "$xmlhttprequest,ping" gives "raw" twice and
    // keeps one.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    rule.trigger.resourceType = types;
  } else if (!excludedTypes.empty()) {
    // The trigger can only list types to include, so "~image" becomes every entry of
    // allResourceTypes but "image".
    std::vector<std::string> kept;
    for (const std::string& type : allResourceTypes)
      if (std::find(excludedTypes.begin(), excludedTypes.end(), type) == excludedTypes.end()) kept.push_back(type);
    rule.trigger.resourceType = kept;
  }
  rule.action.type = exception ? "ignore-previous-rules" : "block";
  return outcome;
}

Result networkRules(std::string_view text) {
  Result result;
  std::vector<ContentRule> exceptions;
  for (const std::string_view raw : lines(text)) {
    const std::string_view line = trim(raw);
    if (ignored(line)) continue;
    // Lines for element hiding and scripts are left out without being counted as skipped.
    if (containsAny(line, {"##", "#@#", "#?#", "#@?#", "#$#", "#@$#", "#%#", "#+js"})) continue;
    NetworkOutcome outcome = networkRule(line);
    switch (outcome.kind) {
      case NetworkOutcome::Kind::block: result.rules.push_back(std::move(outcome.rule)); break;
      case NetworkOutcome::Kind::exception: exceptions.push_back(std::move(outcome.rule)); break;
      // Counts exceptions for element hiding along with lines that gave no rule.
      default: ++result.skipped; break;
    }
  }
  // Must come after every block rule, or an exception would not cancel the blocks that follow it.
  std::move(exceptions.begin(), exceptions.end(), std::back_inserter(result.rules));
  return result;
}

// Works in two stages: it reads all lists and sorts their lines into collections, then writes the
// rules. Writing has to wait because an exception may stand after the selector it concerns, or in
// another list. The order is generic selectors, generic ones with exceptions, selectors bound to
// domains, and last the sites where hiding is off.
Result hidingRules(const std::vector<std::string_view>& lists, int batchSize) {
  // With 0 the loop in emitBatches would not advance.
  batchSize = std::max(batchSize, 1);
  struct Group {
    std::vector<std::string> yes;
    std::vector<std::string> no;
    std::vector<std::string> selectors;
  };
  Result result;
  std::vector<std::string> generic;
  std::unordered_set<std::string> genericSeen;
  std::map<std::string, std::vector<std::string>, std::less<>> exceptionsOf;
  std::vector<Group> groups;
  // Maps a pair of domain lists to a position in `groups`, which keeps the order of first
  // appearance. The names count in the order written, so "a.com,b.com" and "b.com,a.com" are
  // separate groups.
  std::map<std::pair<std::vector<std::string>, std::vector<std::string>>, std::size_t> groupIndex;
  std::vector<ContentRule> siteExceptions;

  for (const std::string_view list : lists) {
    for (const std::string_view raw : lines(list)) {
      const std::string_view line = trim(raw);
      if (ignored(line)) continue;
      if (containsAny(line, {"#?#", "#$#", "#%#", "#@?#", "#+js", "#@$#"})) {
        ++result.skipped;
      } else if (const std::size_t at = line.find("#@#"); at != std::string_view::npos) {
        const std::string_view selector = line.substr(at + 3);
        const auto names = domains(line.substr(0, at), ',');
        // An exception needs at least one named site and no "~" names, since it becomes an
        // unless-domain list below.
        if (!isSafeSelector(selector) || !names || names->first.empty() || !names->second.empty()) {
          ++result.skipped;
          continue;
        }
        auto& entry = exceptionsOf[std::string(selector)];
        entry.insert(entry.end(), names->first.begin(), names->first.end());
      } else if (const std::size_t hash = line.find("##"); hash != std::string_view::npos) {
        const std::string selector(line.substr(hash + 2));
        if (!isSafeSelector(selector)) {
          ++result.skipped;
        } else if (hash == 0) {
          // A selector found in both lists is kept once, at its first place.
          if (genericSeen.insert(selector).second) generic.push_back(selector);
        } else {
          auto names = domains(line.substr(0, hash), ',');
          if (!names || (!names->first.empty() && !names->second.empty())) {
            ++result.skipped;
            continue;
          }
          // try_emplace stores the new position only if the pair is new; otherwise `it` leads to
          // the existing group, and the selector joins it.
          const auto [it, added] = groupIndex.try_emplace(*names, groups.size());
          if (added) groups.push_back({names->first, names->second, {}});
          groups[it->second].selectors.push_back(selector);
        }
      } else if (line.starts_with("@@")) {
        const NetworkOutcome outcome = networkRule(line);
        // Other exceptions concern loads and belong to networkRules, so they are not counted here.
        if (outcome.kind != NetworkOutcome::Kind::cosmeticException) continue;
        ContentRule rule = everyLoad("ignore-previous-rules");
        rule.trigger.ifDomain = std::vector<std::string>{"*" + outcome.domain};
        siteExceptions.push_back(std::move(rule));
      }
    }
  }

  const auto emitBatches = [&](const std::vector<std::string>& selectors, const ContentRule& base) {
    // 950 selectors with a batch size of 400 give rules of 400, 400 and 150. An empty list gives
    // none.
    for (std::size_t start = 0; start < selectors.size(); start += static_cast<std::size_t>(batchSize)) {
      const std::size_t end = std::min(selectors.size(), start + static_cast<std::size_t>(batchSize));
      std::string joined;
      for (std::size_t i = start; i < end; ++i) {
        if (i > start) joined += ", ";
        joined += selectors[i];
      }
      ContentRule rule = base;
      rule.action.selector = std::move(joined);
      result.rules.push_back(std::move(rule));
    }
  };

  std::vector<std::string> plain;
  // Only selectors without exceptions can share a rule, because an unless-domain applies to the
  // rule as a whole.
  for (const std::string& selector : generic)
    if (!exceptionsOf.contains(selector)) plain.push_back(selector);
  emitBatches(plain, everyLoad("css-display-none"));
  // The others get a rule each: "##.ad" with "a.com#@#.ad" hides ".ad" everywhere except on
  // "*a.com".
  for (const std::string& selector : generic) {
    const auto entry = exceptionsOf.find(selector);
    if (entry == exceptionsOf.end()) continue;
    std::vector<std::string> names = entry->second;
    // Several lines or both lists may name the same site for one selector.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    ContentRule rule = everyLoad("css-display-none");
    rule.trigger.unlessDomain = std::move(names);
    rule.action.selector = selector;
    result.rules.push_back(std::move(rule));
  }
  for (const Group& group : groups) {
    ContentRule base = everyLoad("css-display-none");
    // At most one side holds names, since lines that mix them were skipped above.
    if (!group.yes.empty())
      base.trigger.ifDomain = group.yes;
    else
      base.trigger.unlessDomain = group.no;
    emitBatches(group.selectors, base);
  }
  // Stands last so that it cancels the hiding rules written before it on those sites.
  std::move(siteExceptions.begin(), siteExceptions.end(), std::back_inserter(result.rules));
  return result;
}

}  // namespace sundrelane::web::FilterListConverter
