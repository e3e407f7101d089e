#include "Rules/RuleMatcher.hpp"

#include <libpsl.h>
#include <re2/re2.h>

#include <algorithm>
#include <stdexcept>

namespace sundrelane::web {

namespace {

// The prefixes that anchor a filter to a host and its subdomains: the filter-list converter's and the
// built-in tracker list's. Both leave the URL at the start of the authority or just after a dot in it.
constexpr std::string_view hostAnchors[] = {"^[a-z][a-z0-9.+-]*://([^/?#]*\\.)?", "^https?://([^/:]+\\.)?"};
// Texts after which the URL holds a character outside [a-zA-Z0-9_.%-], or ends.
constexpr std::string_view separators[] = {"([^a-zA-Z0-9_.%-].*)?$", "[^a-zA-Z0-9_.%-]", "[:/]"};

bool isWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '%'; }

bool isHostRunChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '%' || c == '-';
}

char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerChar(c);
  return out;
}

// The host a filter is anchored to, when the filter also ends the host there: "||ads.example.com^" is
// keyed by "ads.example.com", "||ads.example" (which also matches "ads.example.org") by nothing.
std::optional<std::string> anchoredHost(std::string_view filter) {
  const auto anchor = std::find_if(std::begin(hostAnchors), std::end(hostAnchors),
                                   [&](std::string_view a) { return filter.starts_with(a); });
  if (anchor == std::end(hostAnchors)) return std::nullopt;
  std::string_view rest = filter.substr(anchor->size());
  std::string host;
  while (!rest.empty()) {
    const char c = rest.front();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
      host += lowerChar(c);
      rest.remove_prefix(1);
    } else if (rest.starts_with("\\.")) {
      host += '.';
      rest.remove_prefix(2);
    } else {
      break;
    }
  }
  const bool ended = rest == "$" || rest.starts_with('/') || rest.starts_with(':') || rest.starts_with("\\?") ||
                     std::any_of(std::begin(separators), std::end(separators),
                                 [&](std::string_view s) { return rest.starts_with(s); });
  if (host.empty() || !ended) return std::nullopt;
  return host;
}

// The words (runs of letters, digits and "%", lower-cased, at least three long) that every URL the filter
// matches holds as whole words. A word counts only when what stands on each side of it in the filter is
// sure to be a character outside words, or the start or end of the URL.
struct Literals {
  std::vector<std::string> words;
  std::string longest;  // the longest run of characters every match holds, lower-cased
};

Literals literalsOf(std::string_view filter) {
  for (std::size_t i = 0; i < filter.size(); ++i) {
    if (filter[i] == '\\')
      ++i;
    else if (filter[i] == '|')
      return {};  // an alternative makes no text certain
  }
  enum class Kind { literal, boundary, unknown };
  struct Element {
    Kind kind;
    char c;
  };
  std::vector<Element> elements;
  std::size_t i = 0;
  for (const std::string_view anchor : hostAnchors) {
    if (filter.starts_with(anchor)) {
      elements.push_back({Kind::boundary, 0});
      i = anchor.size();
      break;
    }
  }
  const auto skipQuantifier = [&] {
    if (i < filter.size() && (filter[i] == '?' || filter[i] == '*' || filter[i] == '+')) {
      ++i;
    } else if (i < filter.size() && filter[i] == '{') {
      const std::size_t close = filter.find('}', i);
      i = close == std::string_view::npos ? filter.size() : close + 1;
    }
  };
  while (i < filter.size()) {
    const std::string_view rest = filter.substr(i);
    const auto separator = std::find_if(std::begin(separators), std::end(separators),
                                        [&](std::string_view s) { return rest.starts_with(s); });
    if (separator != std::end(separators) && !rest.substr(separator->size()).starts_with('*') &&
        !rest.substr(separator->size()).starts_with('?') && !rest.substr(separator->size()).starts_with('{')) {
      elements.push_back({Kind::boundary, 0});
      i += separator->size();
      continue;
    }
    const char c = filter[i];
    if ((c == '^' && i == 0) || (c == '$' && i + 1 == filter.size())) {
      elements.push_back({Kind::boundary, 0});
      ++i;
    } else if (c == '(' || c == '[') {
      int depth = 0;
      for (; i < filter.size(); ++i) {
        if (filter[i] == '\\') {
          ++i;
        } else if (filter[i] == '(' || (filter[i] == '[' && c == '[')) {
          ++depth;
        } else if ((filter[i] == ')' && c == '(') || (filter[i] == ']' && c == '[')) {
          if (--depth == 0) break;
        }
      }
      ++i;
      skipQuantifier();
      elements.push_back({Kind::unknown, 0});
    } else if (c == '?' || c == '*' || c == '{') {
      if (!elements.empty() && elements.back().kind == Kind::literal && i > 0 && filter[i - 1] != ')') {
        elements.pop_back();  // the character before is optional
      }
      skipQuantifier();
      elements.push_back({Kind::unknown, 0});
    } else if (c == '+' || c == '.' || c == '^' || c == '$' || c == ')' || c == ']' || c == '}') {
      ++i;
      elements.push_back({Kind::unknown, 0});
    } else if (c == '\\' && i + 1 < filter.size()) {
      const char escaped = filter[i + 1];
      const bool literal = !std::isalnum(static_cast<unsigned char>(escaped));  // \d, \w, ... are classes
      elements.push_back({literal ? Kind::literal : Kind::unknown, lowerChar(escaped)});
      i += 2;
    } else {
      elements.push_back({Kind::literal, lowerChar(c)});
      ++i;
    }
  }
  Literals found;
  std::vector<std::string>& words = found.words;
  for (std::size_t run = 0; run < elements.size();) {
    std::size_t end = run;
    while (end < elements.size() && elements[end].kind == Kind::literal) ++end;
    if (end - run > found.longest.size()) {
      found.longest.clear();
      for (std::size_t k = run; k < end; ++k) found.longest += elements[k].c;
    }
    run = end == run ? run + 1 : end;
  }
  const auto outside = [&](std::size_t at) {
    return elements[at].kind == Kind::boundary || (elements[at].kind == Kind::literal && !isWordChar(elements[at].c));
  };
  std::size_t at = 0;
  while (at < elements.size()) {
    if (elements[at].kind != Kind::literal || !isWordChar(elements[at].c)) {
      ++at;
      continue;
    }
    std::size_t end = at;
    std::string word;
    while (end < elements.size() && elements[end].kind == Kind::literal && isWordChar(elements[end].c))
      word += elements[end++].c;
    // A quantifier after the last character would already have removed it; what follows the run must
    // still be a sure non-word character or the end.
    if (at > 0 && outside(at - 1) && end < elements.size() && outside(end) && word.size() >= 3)
      words.push_back(std::move(word));
    at = end;
  }
  return found;
}

const psl_ctx_t* publicSuffixes() {
  static const psl_ctx_t* const context = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest != nullptr ? latest : psl_builtin();
  }();
  return context;
}

// The authority of a URL: after the first "://", up to the path, query or fragment.
std::string_view authorityOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view rest = url.substr(scheme + 3);
  return rest.substr(0, rest.find_first_of("/?#"));
}

std::string_view hostOf(std::string_view url) {
  std::string_view authority = authorityOf(url);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) return authority.substr(1, authority.find(']') - 1);
  return authority.substr(0, authority.find(':'));
}

bool domainMatches(std::string_view host, const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
    if (!name.starts_with('*')) return host == name;
    name.remove_prefix(1);
    return host == name ||
           (host.size() > name.size() && host.ends_with(name) && host[host.size() - name.size() - 1] == '.');
  });
}

}  // namespace

std::string_view resourceTypeForEngine(std::string_view engineType) {
  static constexpr std::pair<std::string_view, std::string_view> map[] = {{"MainFrame", "document"},
                                                                          {"SubFrame", "document"},
                                                                          {"NavigationPreloadMainFrame", "document"},
                                                                          {"NavigationPreloadSubFrame", "document"},
                                                                          {"Stylesheet", "style-sheet"},
                                                                          {"Script", "script"},
                                                                          {"Image", "image"},
                                                                          {"FontResource", "font"},
                                                                          {"Media", "media"},
                                                                          {"Object", "media"},
                                                                          {"Favicon", "image"}};
  for (const auto& [engine, rule] : map)
    if (engineType == engine) return rule;
  return "raw";
}

std::string registrableDomain(std::string_view host) {
  std::string lowered = lower(host);
  if (const char* domain = psl_registrable_domain(publicSuffixes(), lowered.c_str())) return domain;
  return lowered;
}

namespace {

// The public-suffix look-up costs microseconds; a page's loads go to few hosts, so each thread keeps the
// answers for the hosts it has seen lately.
const std::string& cachedRegistrableDomain(std::string_view host) {
  thread_local std::unordered_map<std::string, std::string> seen;
  if (const auto found = seen.find(std::string(host)); found != seen.end()) return found->second;
  if (seen.size() >= 4096) seen.clear();
  return seen.emplace(std::string(host), registrableDomain(host)).first->second;
}

}  // namespace

struct RuleMatcher::Compiled {
  bool everyUrl = false;
  std::string required;  // lower-cased text every matching URL holds, checked before the expression
  std::once_flag once;
  std::unique_ptr<re2::RE2> regex;
};

struct RuleMatcher::Context {
  std::string_view url;
  std::string_view lowerUrl;
  std::string pageHost;
  std::optional<bool> thirdParty;
};

RuleMatcher::RuleMatcher(std::vector<ContentRule> rules, bool checkFilters)
    : rules_(std::move(rules)), compiled_(std::make_unique<Compiled[]>(rules_.size())) {
  std::vector<std::vector<std::string>> wordsOf(rules_.size());
  std::unordered_map<std::string, int> frequency;
  std::vector<std::optional<std::string>> hosts(rules_.size());
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    const std::string& filter = rules_[i].trigger.urlFilter;
    compiled_[i].everyUrl = filter == ".*" || filter.empty();
    if (checkFilters && !compiled_[i].everyUrl) {
      RE2::Options options;
      options.set_case_sensitive(rules_[i].trigger.urlFilterIsCaseSensitive.value_or(false));
      options.set_log_errors(false);
      if (!RE2(filter, options).ok()) throw std::invalid_argument("not a regular expression: " + filter);
    }
    hosts[i] = anchoredHost(filter);
    if (hosts[i]) continue;
    Literals literals = literalsOf(filter);
    wordsOf[i] = std::move(literals.words);
    if (literals.longest.size() >= 2) compiled_[i].required = std::move(literals.longest);
    for (const std::string& word : wordsOf[i]) ++frequency[word];
  }
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    if (hosts[i]) {
      byHost_[*hosts[i]].push_back(index);
    } else if (wordsOf[i].empty()) {
      always_.push_back(index);
    } else {
      const auto rarest = std::min_element(wordsOf[i].begin(), wordsOf[i].end(), [&](const auto& a, const auto& b) {
        return frequency[a] < frequency[b] || (frequency[a] == frequency[b] && a.size() > b.size());
      });
      byToken_[*rarest].push_back(index);
    }
  }
}

RuleMatcher::~RuleMatcher() = default;

bool RuleMatcher::applies(std::size_t index, const RuleRequest& request, Context& context) const {
  const ContentRule::Trigger& trigger = rules_[index].trigger;
  if (trigger.resourceType && std::find(trigger.resourceType->begin(), trigger.resourceType->end(),
                                        request.resourceType) == trigger.resourceType->end())
    return false;
  if (trigger.ifDomain && !domainMatches(context.pageHost, *trigger.ifDomain)) return false;
  if (trigger.unlessDomain && domainMatches(context.pageHost, *trigger.unlessDomain)) return false;
  if (trigger.loadType && !trigger.loadType->empty()) {
    if (!context.thirdParty) {
      context.thirdParty = !context.pageHost.empty() && cachedRegistrableDomain(lower(hostOf(context.url))) !=
                                                            cachedRegistrableDomain(context.pageHost);
    }
    if ((trigger.loadType->front() == "third-party") != *context.thirdParty) return false;
  }
  Compiled& compiled = compiled_[index];
  if (compiled.everyUrl) return true;
  if (!compiled.required.empty() && context.lowerUrl.find(compiled.required) == std::string_view::npos) return false;
  std::call_once(compiled.once, [&] {
    RE2::Options options;
    options.set_case_sensitive(trigger.urlFilterIsCaseSensitive.value_or(false));
    options.set_log_errors(false);
    auto regex = std::make_unique<re2::RE2>(trigger.urlFilter, options);
    if (regex->ok()) compiled.regex = std::move(regex);
  });
  return compiled.regex && RE2::PartialMatch(context.url, *compiled.regex);
}

namespace {

RuleDecision fold(const std::vector<ContentRule>& rules, const std::vector<std::uint32_t>& matching) {
  bool blocked = false;
  bool cookies = false;
  for (const std::uint32_t index : matching) {
    const std::string& type = rules[index].action.type;
    if (type == "block")
      blocked = true;
    else if (type == "block-cookies")
      cookies = true;
    else if (type == "ignore-previous-rules")
      blocked = cookies = false;
  }
  return blocked ? RuleDecision::block : cookies ? RuleDecision::blockCookies : RuleDecision::allow;
}

bool concernsLoads(const ContentRule& rule) { return rule.action.type != "css-display-none"; }

}  // namespace

RuleDecision RuleMatcher::decide(const RuleRequest& request) const {
  thread_local std::string url;
  thread_local std::vector<std::uint32_t> candidates;
  thread_local std::vector<std::uint32_t> matching;
  url.assign(request.url);
  for (char& c : url) c = lowerChar(c);
  candidates.assign(always_.begin(), always_.end());

  const std::string_view authority = authorityOf(url);
  for (std::size_t p = 0; p < authority.size();) {
    std::size_t q = p;
    while (q < authority.size() && isHostRunChar(authority[q])) ++q;
    if (q > p) {
      if (const auto found = byHost_.find(authority.substr(p, q - p)); found != byHost_.end())
        candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    }
    const std::size_t dot = authority.find('.', p);
    if (dot == std::string_view::npos) break;
    p = dot + 1;
  }
  const std::string_view text = url;
  for (std::size_t p = 0; p < text.size();) {
    while (p < text.size() && !isWordChar(text[p])) ++p;
    std::size_t q = p;
    while (q < text.size() && isWordChar(text[q])) ++q;
    if (q - p >= 3) {
      if (const auto found = byToken_.find(text.substr(p, q - p)); found != byToken_.end())
        candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    }
    p = q;
  }
  if (candidates.empty()) return RuleDecision::allow;
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  Context context{request.url, url, lower(request.pageHost), std::nullopt};
  matching.clear();
  for (const std::uint32_t index : candidates)
    if (concernsLoads(rules_[index]) && applies(index, request, context)) matching.push_back(index);
  return fold(rules_, matching);
}

std::vector<std::string> RuleMatcher::hiddenSelectors(std::string_view pageUrl, std::string_view pageHost) const {
  const RuleRequest request{pageUrl, pageHost, "document"};
  const std::string lowerUrl = lower(pageUrl);
  Context context{pageUrl, lowerUrl, lower(pageHost), std::nullopt};
  std::vector<std::string> selectors;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    const ContentRule& rule = rules_[i];
    const bool hides = rule.action.type == "css-display-none" && rule.action.selector;
    if (!hides && rule.action.type != "ignore-previous-rules") continue;
    if (!applies(i, request, context)) continue;
    if (hides)
      selectors.push_back(*rule.action.selector);
    else
      selectors.clear();
  }
  return selectors;
}

RuleDecision decideAll(const std::vector<const RuleMatcher*>& matchers, const RuleRequest& request) {
  RuleDecision decision = RuleDecision::allow;
  for (const RuleMatcher* matcher : matchers) {
    const RuleDecision one = matcher->decide(request);
    if (one == RuleDecision::block) return one;
    if (one == RuleDecision::blockCookies) decision = one;
  }
  return decision;
}

}  // namespace sundrelane::web
