#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Rules/ContentRule.hpp"

namespace re2 {
class RE2;
}

namespace sundrelane::web {

// One load a page asks for: its URL, the host of the page asking (empty for the page's own document when
// there is no page yet) and its content-rule resource type ("document", "image", "script", ...).
struct RuleRequest {
  std::string_view url;
  std::string_view pageHost;
  std::string_view resourceType;
};

enum class RuleDecision { allow, block, blockCookies };

// What the given request type of the web engine counts as in the content-rule vocabulary: "document" for
// frames, "image", "style-sheet", "script", "font", "media", "popup", and "raw" for everything else.
std::string_view resourceTypeForEngine(std::string_view engineType);

// The registrable domain of a host ("news.example.co.uk" gives "example.co.uk"), by the public-suffix
// list; the host itself, lower-cased, when it has none (an address, a bare suffix). Any thread.
std::string registrableDomain(std::string_view host);

// A compiled content-rule list, answering for each load whether it is blocked, loses its cookies or goes
// through, and for each page which selectors to hide. Rules apply in list order: "ignore-previous-rules"
// lifts every earlier rule of this list that matches the same load. A request is checked only against the
// rules its host and the words of its URL select: rules are indexed by the host their filter is anchored
// to, otherwise by their rarest literal word, otherwise by the sites they are limited to; rules with none
// of these are checked always. A candidate's
// resource types, the text its filter needs and its sites are checked before its regular expression,
// which runs only where that text does not already decide. Regular expressions are compiled on first
// use. After construction it is read-only and safe to share between threads.
class RuleMatcher {
 public:
  // Throws std::invalid_argument when a rule's filter is not a regular expression the engine accepts.
  explicit RuleMatcher(std::vector<ContentRule> rules, bool checkFilters = true);
  ~RuleMatcher();
  RuleMatcher(const RuleMatcher&) = delete;
  RuleMatcher& operator=(const RuleMatcher&) = delete;

  RuleDecision decide(const RuleRequest& request) const;

  // The selectors hidden on a page at `pageUrl` whose host is `pageHost`, in list order.
  std::vector<std::string> hiddenSelectors(std::string_view pageUrl, std::string_view pageHost) const;

  const std::vector<ContentRule>& rules() const noexcept { return rules_; }

 private:
  friend RuleDecision decideAll(const std::vector<const RuleMatcher*>& matchers, const RuleRequest& request);
  struct Screen;
  struct Compiled;
  struct Request;
  RuleDecision decide(Request& request) const;
  // `host` is the host of the request that selected the rule, when the host index did.
  bool applies(std::uint32_t index, Request& request, std::string_view host = {}) const;

  // Rule indices by the hash of a host or a word: an open-addressing table of keys, each naming a run of
  // `rules`. Keys that share a hash share their rules, which only adds candidates. A byte of each key
  // beside its slot (0: empty) keeps most look-ups of absent keys in a small array.
  struct Index {
    struct Slot {
      std::uint64_t key = 0;
      std::uint32_t start = 0;
      std::uint32_t count = 0;
    };
    std::vector<std::uint8_t> tags;
    std::vector<Slot> keyed;  // not "slots", which Qt takes for a keyword
    std::vector<std::uint32_t> rules;
    void build(std::vector<std::pair<std::uint64_t, std::uint32_t>> entries);
    const Slot* find(std::uint64_t key) const noexcept;
  };

  // A name of an if-domain or unless-domain list, by its hash; each rule's names are a run of `domains_`,
  // sorted by hash.
  struct DomainName {
    std::uint64_t hash;
    std::string_view name;
    bool subdomains;
  };

  std::vector<ContentRule> rules_;
  std::vector<Screen> screens_;
  std::unique_ptr<Compiled[]> compiled_;
  std::vector<DomainName> domains_;
  Index byHost_;
  Index byToken_;
  Index bySite_;  // rules with neither a host nor a word, by the sites they are limited to
  std::vector<std::uint32_t> always_;
};

// The answer of several lists together: blocked when any list blocks, else without cookies when any list
// says so. The request is read once for all of them.
RuleDecision decideAll(const std::vector<const RuleMatcher*>& matchers, const RuleRequest& request);

}  // namespace sundrelane::web
