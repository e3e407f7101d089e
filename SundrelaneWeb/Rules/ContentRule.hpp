#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane::web {

// One content rule of a blocking list in the WebKit content-blocker format: which loads it applies to and
// what happens to them. Rule lists are only ever written, never read back. A value.
struct ContentRule {
  struct Trigger {
    std::string urlFilter;                                  // a regular expression over the whole URL
    std::optional<bool> urlFilterIsCaseSensitive;
    std::optional<std::vector<std::string>> ifDomain;       // "*host" names: the host and its subdomains
    std::optional<std::vector<std::string>> unlessDomain;
    std::optional<std::vector<std::string>> loadType;       // "third-party" or "first-party"
    std::optional<std::vector<std::string>> resourceType;   // "document", "image", "script", ...

    bool operator==(const Trigger&) const = default;
  };

  struct Action {
    std::string type;                                       // "block", "ignore-previous-rules", ...
    std::optional<std::string> selector;                    // with "css-display-none" only

    bool operator==(const Action&) const = default;
  };

  Trigger trigger;
  Action action;

  bool operator==(const ContentRule&) const = default;
};

// The rule's JSON object: "trigger" and "action", each with its always-written key ("url-filter", "type")
// and the optional ones only when present. A present list is written even when empty.
void to_json(nlohmann::ordered_json& json, const ContentRule& rule);

// The rules of a rule list's JSON text, in order, for compiling it into our own matcher. Throws
// std::invalid_argument when the text is not a JSON array of rule objects with a string "url-filter" and
// "type" and optional fields of their types.
std::vector<ContentRule> parseRuleList(std::string_view json);

// The same, from the list's JSON value already parsed.
std::vector<ContentRule> rulesOf(const nlohmann::json& list);

}  // namespace sundrelane::web
