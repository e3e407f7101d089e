/*
 * Names the repeat rules, builds new events, and carries them to and from JSON. A rule is written
 * as its raw value and read back by searching those same raw values, so both directions share one
 * spelling; the picker labels play no part in storage.
 */
#include "Calendar/CalendarEvent.hpp"

#include <chrono>
#include <utility>

#include "Platform/Json.hpp"

namespace sundrelane {

std::string_view rawValue(EventRepeat rule) noexcept {
  switch (rule) {
    case EventRepeat::none: return "none";
    case EventRepeat::daily: return "daily";
    case EventRepeat::weekly: return "weekly";
    case EventRepeat::monthly: return "monthly";
    case EventRepeat::yearly: return "yearly";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "none";
}

std::optional<EventRepeat> eventRepeatFromRawValue(std::string_view text) noexcept {
  // A rule left out of allEventRepeats could still be written, but reading it back would find no
  // match.
  for (EventRepeat rule : allEventRepeats)
    if (rawValue(rule) == text) return rule;
  return std::nullopt;
}

std::string_view title(EventRepeat rule) noexcept {
  switch (rule) {
    case EventRepeat::none: return "Does not repeat";
    case EventRepeat::daily: return "Every day";
    case EventRepeat::weekly: return "Every week";
    case EventRepeat::monthly: return "Every month";
    case EventRepeat::yearly: return "Every year";
  }
  return "Does not repeat";
}

CalendarEvent CalendarEvent::make(std::string title, Date start, Date end, bool allDay) {
  CalendarEvent event;
  event.id = Uuid::random();
  event.title = std::move(title);
  event.start = start;
  event.end = end;
  event.allDay = allDay;
  return event;
}

void to_json(nlohmann::json& j, const CalendarEvent& event) {
  j = nlohmann::json{{"id", event.id},       {"title", event.title},       {"start", event.start},
                     {"end", event.end},     {"allDay", event.allDay},     {"location", event.location},
                     {"notes", event.notes}, {"repeatRule", rawValue(event.repeatRule)}};
  // Added after the fixed keys because an initializer list cannot leave a key out when the date is
  // absent.
  Json::putOptional(j, "repeatUntil", event.repeatUntil);
}

void from_json(const nlohmann::json& j, CalendarEvent& event) {
  // Filled apart from the caller's event and moved over at the end, so a read that throws halfway
  // leaves that event as it was.
  CalendarEvent read;
  read.id = Json::require<Uuid>(j, "id");
  read.title = Json::require<std::string>(j, "title");
  read.start = Json::require<Date>(j, "start");
  read.end = Json::require<Date>(j, "end");
  read.allDay = Json::require<bool>(j, "allDay");
  read.location = Json::require<std::string>(j, "location");
  read.notes = Json::require<std::string>(j, "notes");
  read.repeatRule = Json::requireRawValue<EventRepeat>(j, "repeatRule", &eventRepeatFromRawValue);
  read.repeatUntil = Json::optional<Date>(j, "repeatUntil");
  event = std::move(read);
}

std::string EventOccurrence::id() const {
  // Starts within the same second share an id: 1.2 s and 1.9 s both end in "-1". The end time has
  // no part in it.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(start.time_since_epoch()).count();
  return event.id.string() + "-" + std::to_string(seconds);
}

}  // namespace sundrelane
