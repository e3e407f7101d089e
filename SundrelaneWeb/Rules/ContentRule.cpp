#include "Rules/ContentRule.hpp"

namespace sundrelane::web {

namespace {

template <class T>
void putIfPresent(nlohmann::ordered_json& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

}  // namespace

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

}  // namespace sundrelane::web
