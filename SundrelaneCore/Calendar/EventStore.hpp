#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "Calendar/CalendarEvent.hpp"
#include "Records/NewerFormatError.hpp"
#include "Records/SealedFile.hpp"

namespace sundrelane {

// What the calendar file holds. A plain value; equal when the version and the events are.
struct CalendarState {
  static constexpr std::int64_t currentVersion = 1;

  std::int64_t version = currentVersion;
  std::vector<CalendarEvent> events;  // in the app's list order

  bool operator==(const CalendarState&) const = default;
};

// Stored form: {"version": integer, "events": [event, ...]}, both required; unknown keys are ignored.
void to_json(nlohmann::json& j, const CalendarState& state);
void from_json(const nlohmann::json& j, CalendarState& state);

struct EventStoreErrorTag {
  static constexpr const char* description = "the calendar file was written by a newer version";
};
// A calendar file of a newer format (the only case, `newerFormat`, with the version found).
using EventStoreError = NewerFormatError<EventStoreErrorTag>;

struct CalendarFileFormat {
  using Document = CalendarState;
  static constexpr std::string_view fileName = "calendar.sundrelane";
  static constexpr std::string_view context = "orvik.calendar";
  static constexpr std::int64_t currentVersion = CalendarState::currentVersion;
  static constexpr bool setsUnreadableFileAside = true;
  static EventStoreError newerFormat(std::int64_t version) { return EventStoreError::newerFormat(version); }
};

// The calendar's sealed file "calendar.sundrelane" in the data folder, holding the CalendarState itself.
// `load()` gives the stored state (an empty one at version 1 without a file); `save(state)` writes it with
// the version it holds. A newer file (EventStoreError(newerFormat)) is never replaced; an unreadable one is
// moved aside ("calendar.sundrelane.unreadable-<time>") before the next write.
using EventStore = SealedDocumentStore<CalendarFileFormat>;

}  // namespace sundrelane
