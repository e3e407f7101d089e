#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Rules/ContentRule.hpp"

// Filter lists in the Adblock Plus syntax (EasyList, EasyPrivacy) turned into content rules: network
// filters into block and exception rules, element hiding into batched "css-display-none" rules. Lines the
// rule format cannot express are skipped and counted. Pure functions; any thread; each throws only
// std::bad_alloc.
namespace sundrelane::web::FilterListConverter {

// The version of these conversion rules; part of the names of compiled filter lists.
inline constexpr int converterVersion = 1;

struct Result {
  std::vector<ContentRule> rules;
  int skipped = 0;
};

// What one network filter line becomes.
struct NetworkOutcome {
  enum class Kind { block, exception, cosmeticException, skip };
  Kind kind = Kind::skip;
  ContentRule rule;      // block and exception
  std::string domain;    // cosmeticException: the site whose element hiding is switched off
  bool genericOnly = false;

  bool operator==(const NetworkOutcome&) const = default;
};

// The rule list as the JSON text the content-rule store compiles: one compact UTF-8 array of the rules in
// order (order matters: an "ignore-previous-rules" rule lifts only the rules before it). "[]", a list that
// matches nothing, when a rule holds text that is not valid UTF-8.
std::string json(const std::vector<ContentRule>& rules);

// The version a list declares in a "! Version:" line among its first 20 lines, or "unknown".
std::string version(std::string_view text);

// The network rules of one list: its block rules in line order, then its exception rules in line order.
Result networkRules(std::string_view text);

// The element-hiding rules of several lists together, at most `batchSize` (at least 1) selectors a rule.
Result hidingRules(const std::vector<std::string_view>& lists, int batchSize);

NetworkOutcome networkRule(std::string_view line);

// The regular expression a filter pattern stands for.
std::string urlFilter(std::string_view pattern);

// The included and the excluded names of a domain list, each written "*name"; nothing when a name is not a
// plain host name.
std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> domains(std::string_view text,
                                                                                      char separator);

// The site of a pattern made only of "||", a host name and an optional "^", lower-cased.
std::optional<std::string> plainSite(std::string_view pattern);

// Whether a selector may be handed to a page: short, ASCII, no braces, balanced quotes and brackets, and
// only the harmless structural pseudo-classes. The only gate for selectors.
bool isSafeSelector(std::string_view selector);

// The lines of a list text, split at every kind of line break, empty lines dropped, untrimmed.
std::vector<std::string_view> lines(std::string_view text);

}  // namespace sundrelane::web::FilterListConverter
