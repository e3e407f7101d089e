#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// One to-do. A plain value, identified by `id`; equal when all seven fields are (so two items that differ
// only in `id` or `createdAt` are unequal). Nothing trims or checks `text`.
struct TodoItem {
  Uuid id;
  std::string text;
  bool done = false;
  Date createdAt{};                      // set when the item is made, never changed
  std::optional<std::string> source;     // where it came from, shown beside it
  std::optional<Uuid> conversationID;    // the conversation it was found in
  std::optional<std::string> assignee;   // who it is for; absent means the user

  // A new, open item with a fresh random id. Throws Crypto::CryptoError(randomSourceFailed) only when the
  // system's random source fails.
  static TodoItem make(std::string text, std::optional<std::string> source, std::optional<Uuid> conversationID,
                       std::optional<std::string> assignee, Date createdAt);

  bool operator==(const TodoItem&) const = default;
};

// Whether `item` is shown under the to-do list's person filter: no filter shows every item, the empty
// string the user's own (no assignee), a name the items given to that name, letter case aside.
bool passesFilter(const TodoItem& item, const std::optional<std::string>& filter);

// Stored form: "id", "text", "done", "createdAt" always (whole seconds); "source", "conversationID",
// "assignee" only when present. Reading requires the first four (a missing or null optional is absent);
// a wrong kind, bad date or identifier throws JsonError; unknown keys are ignored.
void to_json(nlohmann::json& j, const TodoItem& item);
void from_json(const nlohmann::json& j, TodoItem& item);

}  // namespace sundrelane
