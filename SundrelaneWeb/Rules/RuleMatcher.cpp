#include "Rules/RuleMatcher.hpp"

#include <libpsl.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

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

// The host of a filter that is only "any subdomain of this host, then the URL ends or a separator
// follows", as the filter-list converter writes it, still escaped; empty for any other filter.
std::string_view onlyHost(std::string_view filter) {
  if (!filter.starts_with(hostAnchors[0]) || !filter.ends_with(separators[0])) return {};
  const std::string_view host =
      filter.substr(hostAnchors[0].size(), filter.size() - hostAnchors[0].size() - separators[0].size());
  for (std::size_t i = 0; i < host.size(); ++i) {
    const char c = host[i];
    if (c == '\\' && i + 1 < host.size() && host[i + 1] == '.')
      ++i;
    else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
      return {};
  }
  return host;
}

// Whether a lower-cased host equals a host as `onlyHost` gives it.
bool sameHost(std::string_view escaped, std::string_view host) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < escaped.size(); ++i, ++k) {
    if (escaped[i] == '\\') ++i;
    if (k == host.size() || lowerChar(escaped[i]) != host[k]) return false;
  }
  return k == host.size();
}

// The words (runs of letters, digits and "%", lower-cased, at least three long) that every URL the filter
// matches holds as whole words. A word counts only when what stands on each side of it in the filter is
// sure to be a character outside words, or the start or end of the URL.
struct Literals {
  std::vector<std::string> words;
  std::string longest;  // the longest run of characters every match holds, lower-cased
  bool whole = false;   // the filter is that text alone: holding it is matching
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
  found.whole = !elements.empty() && std::all_of(elements.begin(), elements.end(),
                                                 [](const Element& e) { return e.kind == Kind::literal; });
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

// FNV-1a: index keys and the hosts and words of a request are hashed alike. Never 0, which marks an empty
// slot.
std::uint64_t keyOf(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash == 0 ? 1 : hash;
}

// A piece of three characters hashed to one of 4096 bits: a URL's pieces set their bits, and a rule whose
// text needs a piece whose bit is clear cannot match, without searching the URL for the text.
constexpr std::size_t gramBits = 4096;

std::uint16_t gramOf(const char* p) {
  const std::uint32_t piece = static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) << 16 |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
                              static_cast<unsigned char>(p[2]);
  return static_cast<std::uint16_t>((piece * 0x9E3779B1u) >> 20);
}

std::uint8_t tagOf(std::uint64_t key) { return static_cast<std::uint8_t>(key >> 56) | 1; }

// The resource types of the rule format, one bit each; a request of any other type has none of them.
constexpr std::string_view knownTypes[] = {"document", "image", "style-sheet", "script", "font",
                                           "raw",      "svg-document", "media", "popup"};

std::uint16_t typeBit(std::string_view type) {
  for (std::size_t i = 0; i < std::size(knownTypes); ++i)
    if (type == knownTypes[i]) return static_cast<std::uint16_t>(1u << i);
  return 0;
}

enum class Action : std::uint8_t { block, blockCookies, ignorePrevious, hide, other };

Action actionOf(const std::string& type) {
  if (type == "block") return Action::block;
  if (type == "block-cookies") return Action::blockCookies;
  if (type == "ignore-previous-rules") return Action::ignorePrevious;
  if (type == "css-display-none") return Action::hide;
  return Action::other;
}

enum class Party : std::uint8_t { any, first, third };

// Marks an index entry as an "ignore-previous-rules" rule, which is only checked once another rule matched.
constexpr std::uint32_t liftBit = std::uint32_t{1} << 31;

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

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
// answers for the hosts it has seen lately. `host` is lower-case.
const std::string& cachedRegistrableDomain(std::string_view host) {
  thread_local std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>> seen;
  if (const auto found = seen.find(host); found != seen.end()) return found->second;
  if (seen.size() >= 4096) seen.clear();
  return seen.emplace(std::string(host), registrableDomain(host)).first->second;
}

}  // namespace

// What rules out most candidates, kept small and apart from the rest so that the candidates of a request
// touch few cache lines.
struct RuleMatcher::Screen {
  Action action = Action::other;
  bool anyType = true;      // the rule names no resource types
  bool otherTypes = false;  // it names one outside `knownTypes`
  std::uint8_t gramCount = 0;
  std::uint16_t types = 0;
  std::array<std::uint16_t, 4> grams{};  // pieces of `required`, first, last and between
};

struct RuleMatcher::Compiled {
  Party party = Party::any;
  bool everyUrl = false;
  bool ifDomain = false;
  bool unlessDomain = false;
  std::uint32_t ifStart = 0, ifEnd = 0, unlessStart = 0, unlessEnd = 0;  // runs of `domains_`
  bool whole = false;    // matching is holding `required`
  std::string required;  // lower-cased text every matching URL holds, checked before the expression
  std::string_view host;  // of a filter that is only a host (`onlyHost`); matching is holding it as a host
  std::once_flag once;
  std::unique_ptr<re2::RE2> regex;
};

// A request as every list reads it: lower-cased, its host and words hashed, its page's host and the
// names that host is a subdomain of hashed, and whether it is third-party worked out once, when a rule
// first asks.
struct RuleMatcher::Request {
  struct Key {
    std::uint64_t hash;
    std::string_view text;
  };

  std::string_view url;
  std::string_view type;
  std::uint16_t typeMask = 0;  // its bit among `knownTypes`, 0 for any other type
  std::string lowerUrl;
  std::array<std::uint64_t, gramBits / 64> grams{};  // the pieces of `lowerUrl`
  std::string pageHost;
  std::vector<Key> pageNames;  // the page's host, then what follows each of its dots
  std::vector<Key> hostKeys;
  bool plainScheme = false;  // the URL starts with a scheme of letters, digits, "+", "-" and "." and "://"
  std::vector<std::uint64_t> wordKeys;
  int thirdParty = -1;

  void prepare(const RuleRequest& request) {
    url = request.url;
    type = request.resourceType;
    typeMask = typeBit(type);
    lowerUrl.assign(request.url);
    for (char& c : lowerUrl) c = lowerChar(c);
    grams.fill(0);
    for (std::size_t i = 0; i + 3 <= lowerUrl.size(); ++i) {
      const std::uint16_t bit = gramOf(lowerUrl.data() + i);
      grams[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    pageHost.assign(request.pageHost);
    for (char& c : pageHost) c = lowerChar(c);
    thirdParty = -1;

    pageNames.clear();
    const std::string_view page = pageHost;
    pageNames.push_back({keyOf(page), page});
    for (std::size_t dot = page.find('.'); dot != std::string_view::npos; dot = page.find('.', dot + 1))
      pageNames.push_back({keyOf(page.substr(dot + 1)), page.substr(dot + 1)});

    // The host runs that start the authority or follow a dot in it, as far as a character outside hosts.
    hostKeys.clear();
    const std::string_view authority = authorityOf(lowerUrl);
    const std::size_t schemeEnd = lowerUrl.find("://");
    const std::string_view scheme = std::string_view(lowerUrl).substr(0, schemeEnd);
    plainScheme = schemeEnd != std::string::npos && !scheme.empty() && scheme[0] >= 'a' && scheme[0] <= 'z' &&
                  std::all_of(scheme.begin(), scheme.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
                  });
    for (std::size_t p = 0; p < authority.size();) {
      std::size_t q = p;
      while (q < authority.size() && isHostRunChar(authority[q])) ++q;
      if (q > p) hostKeys.push_back({keyOf(authority.substr(p, q - p)), authority.substr(p, q - p)});
      const std::size_t dot = authority.find('.', p);
      if (dot == std::string_view::npos) break;
      p = dot + 1;
    }

    // Each word once: a URL often repeats its words.
    wordKeys.clear();
    const std::string_view text = lowerUrl;
    for (std::size_t p = 0; p < text.size();) {
      while (p < text.size() && !isWordChar(text[p])) ++p;
      std::size_t q = p;
      while (q < text.size() && isWordChar(text[q])) ++q;
      if (q - p >= 3) wordKeys.push_back(keyOf(text.substr(p, q - p)));
      p = q;
    }
    std::sort(wordKeys.begin(), wordKeys.end());
    wordKeys.erase(std::unique(wordKeys.begin(), wordKeys.end()), wordKeys.end());
  }

  bool isThirdParty() {
    if (thirdParty < 0) {
      const std::string_view host = hostOf(lowerUrl);
      thirdParty = !pageHost.empty() && host != pageHost &&
                   cachedRegistrableDomain(host) != cachedRegistrableDomain(pageHost);
    }
    return thirdParty != 0;
  }
};

void RuleMatcher::Index::build(std::vector<std::pair<std::uint64_t, std::uint32_t>> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::size_t keys = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) keys += i == 0 || entries[i].first != entries[i - 1].first;
  std::size_t capacity = 16;
  while (capacity < keys * 2) capacity *= 2;
  keyed.assign(capacity, {});
  tags.assign(capacity, 0);
  rules.clear();
  rules.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t end = i;
    while (end < entries.size() && entries[end].first == entries[i].first) ++end;
    std::size_t at = entries[i].first & (capacity - 1);
    while (tags[at] != 0) at = (at + 1) & (capacity - 1);
    tags[at] = tagOf(entries[i].first);
    keyed[at] = {entries[i].first, static_cast<std::uint32_t>(rules.size()), static_cast<std::uint32_t>(end - i)};
    for (; i < end; ++i) rules.push_back(entries[i].second);
  }
}

const RuleMatcher::Index::Slot* RuleMatcher::Index::find(std::uint64_t key) const noexcept {
  if (keyed.empty()) return nullptr;
  const std::size_t mask = keyed.size() - 1;
  const std::uint8_t tag = tagOf(key);
  for (std::size_t at = key & mask;; at = (at + 1) & mask) {
    if (tags[at] == 0) return nullptr;
    if (tags[at] == tag && keyed[at].key == key) return &keyed[at];
  }
}

RuleMatcher::RuleMatcher(std::vector<ContentRule> rules, bool checkFilters)
    : rules_(std::move(rules)), screens_(rules_.size()), compiled_(std::make_unique<Compiled[]>(rules_.size())) {
  std::vector<std::vector<std::string>> wordsOf(rules_.size());
  std::unordered_map<std::string, int> frequency;
  std::vector<std::optional<std::string>> hosts(rules_.size());
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    const ContentRule::Trigger& trigger = rules_[i].trigger;
    Compiled& compiled = compiled_[i];
    Screen& screen = screens_[i];
    const std::string& filter = trigger.urlFilter;
    screen.action = actionOf(rules_[i].action.type);
    compiled.everyUrl = filter == ".*" || filter.empty();
    if (trigger.resourceType) {
      screen.anyType = false;
      for (const std::string& type : *trigger.resourceType) {
        screen.types |= typeBit(type);
        screen.otherTypes = screen.otherTypes || typeBit(type) == 0;
      }
    }
    if (trigger.loadType && !trigger.loadType->empty())
      compiled.party = trigger.loadType->front() == "third-party" ? Party::third : Party::first;
    const auto addDomains = [&](const std::vector<std::string>& names) {
      const auto start = static_cast<std::uint32_t>(domains_.size());
      for (const std::string& name : names) {
        const bool subdomains = name.starts_with('*');
        const std::string_view bare = std::string_view(name).substr(subdomains ? 1 : 0);
        domains_.push_back({keyOf(bare), bare, subdomains});
      }
      std::sort(domains_.begin() + start, domains_.end(),
                [](const DomainName& a, const DomainName& b) { return a.hash < b.hash; });
      return std::pair(start, static_cast<std::uint32_t>(domains_.size()));
    };
    if (trigger.ifDomain) {
      compiled.ifDomain = true;
      std::tie(compiled.ifStart, compiled.ifEnd) = addDomains(*trigger.ifDomain);
    }
    if (trigger.unlessDomain) {
      compiled.unlessDomain = true;
      std::tie(compiled.unlessStart, compiled.unlessEnd) = addDomains(*trigger.unlessDomain);
    }
    if (checkFilters && !compiled.everyUrl) {
      RE2::Options options;
      options.set_case_sensitive(trigger.urlFilterIsCaseSensitive.value_or(false));
      options.set_log_errors(false);
      if (!RE2(filter, options).ok()) throw std::invalid_argument("not a regular expression: " + filter);
    }
    const bool caseSensitive = trigger.urlFilterIsCaseSensitive.value_or(false);
    Literals literals = literalsOf(filter);
    hosts[i] = anchoredHost(filter);
    if (!caseSensitive) compiled.host = onlyHost(filter);
    if (compiled.host.empty() && literals.longest.size() >= 2) {
      compiled.required = std::move(literals.longest);
      const std::size_t last = compiled.required.size() >= 3 ? compiled.required.size() - 3 : 0;
      if (compiled.required.size() >= 3) {
        for (const std::size_t at : {std::size_t{0}, last, last / 3, last * 2 / 3})
          screen.grams[screen.gramCount++] = gramOf(compiled.required.data() + at);
      }
      compiled.whole = literals.whole && !caseSensitive;
    }
    if (hosts[i]) continue;
    wordsOf[i] = std::move(literals.words);
    for (const std::string& word : wordsOf[i]) ++frequency[word];
  }
  // Only the rules that decide loads are indexed: hiding rules and actions of no effect on a load are
  // never candidates.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> hostEntries;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> wordEntries;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> siteEntries;
  for (std::size_t i = 0; i < rules_.size(); ++i) {
    const Action action = screens_[i].action;
    if (action == Action::hide || action == Action::other) continue;
    const auto index = static_cast<std::uint32_t>(i) | (action == Action::ignorePrevious ? liftBit : 0);
    if (hosts[i]) {
      hostEntries.emplace_back(keyOf(*hosts[i]), index);
    } else if (!wordsOf[i].empty()) {
      const auto rarest = std::min_element(wordsOf[i].begin(), wordsOf[i].end(), [&](const auto& a, const auto& b) {
        return frequency[a] < frequency[b] || (frequency[a] == frequency[b] && a.size() > b.size());
      });
      wordEntries.emplace_back(keyOf(*rarest), index);
    } else if (compiled_[i].ifDomain) {
      // Only on the pages of its sites: a page host's names select it.
      for (std::uint32_t d = compiled_[i].ifStart; d < compiled_[i].ifEnd; ++d)
        siteEntries.emplace_back(domains_[d].hash, index);
    } else {
      always_.push_back(index);
    }
  }
  byHost_.build(std::move(hostEntries));
  byToken_.build(std::move(wordEntries));
  bySite_.build(std::move(siteEntries));
  // The domain names point into the rules, which stay where they are from here on.
}

RuleMatcher::~RuleMatcher() = default;

bool RuleMatcher::applies(std::uint32_t index, Request& request, std::string_view host) const {
  const Screen& screen = screens_[index];
  if (!screen.anyType) {
    if (request.typeMask != 0 ? (screen.types & request.typeMask) == 0 : !screen.otherTypes) return false;
    if (request.typeMask == 0) {
      const std::vector<std::string>& types = *rules_[index].trigger.resourceType;
      if (std::find(types.begin(), types.end(), request.type) == types.end()) return false;
    }
  }
  for (std::size_t k = 0; k < screen.gramCount; ++k) {
    const std::uint16_t bit = screen.grams[k];
    if ((request.grams[bit / 64] >> (bit % 64) & 1) == 0) return false;
  }
  const Compiled& compiled = compiled_[index];
  if (!compiled.required.empty() && request.lowerUrl.find(compiled.required) == std::string::npos) return false;
  const auto onSite = [&](std::uint32_t start, std::uint32_t end) {
    const auto first = domains_.begin() + start;
    const auto last = domains_.begin() + end;
    for (std::size_t k = 0; k < request.pageNames.size(); ++k) {
      const Request::Key& key = request.pageNames[k];
      auto at = std::lower_bound(first, last, key.hash, [](const DomainName& d, std::uint64_t h) { return d.hash < h; });
      for (; at != last && at->hash == key.hash; ++at)
        if ((k == 0 || at->subdomains) && at->name == key.text) return true;
    }
    return false;
  };
  if (compiled.ifDomain && !onSite(compiled.ifStart, compiled.ifEnd)) return false;
  if (compiled.unlessDomain && onSite(compiled.unlessStart, compiled.unlessEnd)) return false;
  if (compiled.party != Party::any && (compiled.party == Party::third) != request.isThirdParty()) return false;
  if (compiled.everyUrl) return true;
  Compiled& lazy = compiled_[index];
  std::call_once(lazy.once, [&] {
    const ContentRule::Trigger& trigger = rules_[index].trigger;
    RE2::Options options;
    options.set_case_sensitive(trigger.urlFilterIsCaseSensitive.value_or(false));
    options.set_log_errors(false);
    auto regex = std::make_unique<re2::RE2>(trigger.urlFilter, options);
    if (regex->ok()) lazy.regex = std::move(regex);
  });
  if (!lazy.regex) return false;
  // Shortcuts where the literal text already decides; the expression compiled, so it would agree.
  if (lazy.whole) return true;
  if (!lazy.host.empty() && request.plainScheme && sameHost(lazy.host, host)) return true;
  return RE2::PartialMatch(request.url, *lazy.regex);
}

RuleDecision RuleMatcher::decide(const RuleRequest& request) const {
  thread_local Request prepared;
  prepared.prepare(request);
  return decide(prepared);
}

RuleDecision RuleMatcher::decide(Request& request) const {
  // The block and block-cookies candidates are checked first; the exceptions only when one of them
  // matched, and only those after the first that matched, since an exception lifts earlier rules only.
  thread_local std::vector<std::pair<std::uint32_t, std::string_view>> lifts;
  lifts.clear();
  std::uint32_t firstHit = UINT32_MAX;
  std::uint32_t lastBlock = 0;
  std::uint32_t lastCookies = 0;
  bool blocked = false;
  bool cookies = false;
  const auto consider = [&](const std::uint32_t* begin, std::size_t count, std::string_view host) {
    for (const std::uint32_t* at = begin; at != begin + count; ++at) {
      const std::uint32_t index = *at & ~liftBit;
      if ((*at & liftBit) != 0) {
        lifts.emplace_back(index, host);
      } else if (applies(index, request, host)) {
        firstHit = std::min(firstHit, index);
        if (screens_[index].action == Action::block) {
          blocked = true;
          lastBlock = std::max(lastBlock, index);
        } else {
          cookies = true;
          lastCookies = std::max(lastCookies, index);
        }
      }
    }
  };
  consider(always_.data(), always_.size(), {});
  for (const Request::Key& key : request.hostKeys)
    if (const Index::Slot* slot = byHost_.find(key.hash))
      consider(byHost_.rules.data() + slot->start, slot->count, key.text);
  for (const std::uint64_t key : request.wordKeys)
    if (const Index::Slot* slot = byToken_.find(key)) consider(byToken_.rules.data() + slot->start, slot->count, {});
  for (const Request::Key& key : request.pageNames)
    if (const Index::Slot* slot = bySite_.find(key.hash)) consider(bySite_.rules.data() + slot->start, slot->count, {});
  if (!blocked && !cookies) return RuleDecision::allow;

  std::uint32_t lastLift = 0;
  bool lifted = false;
  for (const auto& [index, host] : lifts) {
    if (index > firstHit && (!lifted || index > lastLift) && applies(index, request, host)) {
      lastLift = index;
      lifted = true;
    }
  }
  if (blocked && (!lifted || lastBlock > lastLift)) return RuleDecision::block;
  if (cookies && (!lifted || lastCookies > lastLift)) return RuleDecision::blockCookies;
  return RuleDecision::allow;
}

std::vector<std::string> RuleMatcher::hiddenSelectors(std::string_view pageUrl, std::string_view pageHost) const {
  Request request;
  request.prepare({pageUrl, pageHost, "document"});
  std::vector<std::string> selectors;
  for (std::uint32_t i = 0; i < rules_.size(); ++i) {
    const Action action = screens_[i].action;
    const bool hides = action == Action::hide && rules_[i].action.selector;
    if (!hides && action != Action::ignorePrevious) continue;
    if (!applies(i, request)) continue;
    if (hides)
      selectors.push_back(*rules_[i].action.selector);
    else
      selectors.clear();
  }
  return selectors;
}

RuleDecision decideAll(const std::vector<const RuleMatcher*>& matchers, const RuleRequest& request) {
  thread_local RuleMatcher::Request prepared;
  prepared.prepare(request);
  RuleDecision decision = RuleDecision::allow;
  for (const RuleMatcher* matcher : matchers) {
    const RuleDecision one = matcher->decide(prepared);
    if (one == RuleDecision::block) return one;
    if (one == RuleDecision::blockCookies) decision = one;
  }
  return decision;
}

}  // namespace sundrelane::web
