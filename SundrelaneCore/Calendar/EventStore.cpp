/*
 * Converts the calendar state to and from JSON, the events by their own conversion, and passes on
 * the version without judging it.
 */
#include "Calendar/EventStore.hpp"

#include "Platform/Json.hpp"

namespace sundrelane {

void to_json(nlohmann::json& j, const CalendarState& state) {
  j = nlohmann::json{{"version", state.version}, {"events", state.events}};
}

void from_json(const nlohmann::json& j, CalendarState& state) {
  state = CalendarState{Json::require<std::int64_t>(j, "version"), Json::require<std::vector<CalendarEvent>>(j, "events")};
}

}  // namespace sundrelane
