/*
 * Creates to-dos, matches them to the person filter and converts them to and from JSON. Both
 * creating and reading fill the struct by position, so their arguments must follow the order in
 * which the fields are declared.
 */
#include "Calendar/TodoItem.hpp"

#include <utility>

#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

TodoItem TodoItem::make(std::string text, std::optional<std::string> source, std::optional<Uuid> conversationID,
                        std::optional<std::string> assignee, Date createdAt) {
  return TodoItem{Uuid::random(), std::move(text), false, createdAt, std::move(source), conversationID,
                  std::move(assignee)};
}

bool passesFilter(const TodoItem& item, const std::optional<std::string>& filter) {
  if (!filter) return true;
  // An empty filter differs from an absent one: it selects only items without an assignee.
  if (filter->empty()) return !item.assignee;
  return item.assignee && Text::lowercased(*item.assignee) == Text::lowercased(*filter);
}

void to_json(nlohmann::json& j, const TodoItem& item) {
  j = nlohmann::json{{"id", item.id}, {"text", item.text}, {"done", item.done}, {"createdAt", item.createdAt}};
  // An absent optional leaves its key out instead of writing null.
  Json::putOptional(j, "source", item.source);
  Json::putOptional(j, "conversationID", item.conversationID);
  Json::putOptional(j, "assignee", item.assignee);
}

void from_json(const nlohmann::json& j, TodoItem& item) {
  // The new item is complete before it is assigned, so a failed read leaves the target unchanged.
  item = TodoItem{Json::require<Uuid>(j, "id"),
                  Json::require<std::string>(j, "text"),
                  Json::require<bool>(j, "done"),
                  Json::require<Date>(j, "createdAt"),
                  Json::optional<std::string>(j, "source"),
                  Json::optional<Uuid>(j, "conversationID"),
                  Json::optional<std::string>(j, "assignee")};
}

}  // namespace sundrelane
