/*
 * Translates content rules between their structs and WebKit content-blocker JSON. Writing uses
 * ordered_json, so keys come out in the order they are set here. Reading goes from text to a JSON
 * value to structs, and JSON errors on the way reach the caller as std::invalid_argument. Optional
 * fields pass through one pair of helpers that keep an absent key and an empty list apart.
 */
#include "Rules/ContentRule.hpp"

#include <stdexcept>

namespace sundrelane::web {

namespace {

template <class T>
void putIfPresent(nlohmann::ordered_json& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

// Only a missing key leaves the value empty. A key with the wrong type, null included, throws, and
// rulesOf turns that into its own error.
template <class T>
void takeIfPresent(const nlohmann::json& object, const char* key, std::optional<T>& value) {
  if (const auto found = object.find(key); found != object.end()) value = found->get<T>();
}

}  // namespace

// The JSON library finds this function by its argument types, so a whole vector of rules converts
// without a loop.
void to_json(nlohmann::ordered_json& json, const ContentRule& rule) {
  nlohmann::ordered_json trigger = nlohmann::ordered_json::object();
  trigger["url-filter"] = rule.trigger.urlFilter;
  putIfPresent(trigger, "url-filter-is-case-sensitive", rule.trigger.urlFilterIsCaseSensitive);
  putIfPresent(trigger, "if-domain", rule.trigger.ifDomain);
  putIfPresent(trigger, "unless-domain", rule.trigger.unlessDomain);
  putIfPresent(trigger, "load-type", rule.trigger.loadType);
  putIfPresent(trigger, "resource-type", rule.trigger.resourceType);

  nlohmann::ordered_json action = nlohmann::ordered_json::object();
  action["type"] = rule.action.type;
  putIfPresent(action, "selector", rule.action.selector);

  json = nlohmann::ordered_json::object();
  json["trigger"] = std::move(trigger);
  json["action"] = std::move(action);
}

std::vector<ContentRule> rulesOf(const nlohmann::json& list) {
  try {
    std::vector<ContentRule> rules;
    rules.reserve(list.size());
    // get_ref throws for anything but an array, so a lone object is refused here. Keys that are
    // not asked for below are ignored.
    for (const nlohmann::json& object : list.get_ref<const nlohmann::json::array_t&>()) {
      const nlohmann::json& trigger = object.at("trigger");
      const nlohmann::json& action = object.at("action");
      ContentRule rule;
      rule.trigger.urlFilter = trigger.at("url-filter").get<std::string>();
      takeIfPresent(trigger, "url-filter-is-case-sensitive", rule.trigger.urlFilterIsCaseSensitive);
      takeIfPresent(trigger, "if-domain", rule.trigger.ifDomain);
      takeIfPresent(trigger, "unless-domain", rule.trigger.unlessDomain);
      takeIfPresent(trigger, "load-type", rule.trigger.loadType);
      takeIfPresent(trigger, "resource-type", rule.trigger.resourceType);
      rule.action.type = action.at("type").get<std::string>();
      takeIfPresent(action, "selector", rule.action.selector);
      rules.push_back(std::move(rule));
    }
    return rules;
  } catch (const nlohmann::json::exception& error) {
    throw std::invalid_argument(std::string("not a rule list: ") + error.what());
  }
}

std::vector<ContentRule> parseRuleList(std::string_view json) {
  // The last argument turns off parse exceptions; broken text gives a discarded value instead,
  // tested next.
  const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
  if (list.is_discarded()) throw std::invalid_argument("not a rule list: not JSON");
  return rulesOf(list);
}

}  // namespace sundrelane::web
