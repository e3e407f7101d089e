#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// How an event repeats, stored by its raw value; the raw value is also its id.
enum class EventRepeat { none, daily, weekly, monthly, yearly };

// Every rule in picker order.
inline constexpr std::array<EventRepeat, 5> allEventRepeats{EventRepeat::none, EventRepeat::daily, EventRepeat::weekly,
                                                            EventRepeat::monthly, EventRepeat::yearly};

std::string_view rawValue(EventRepeat rule) noexcept;  // "none", "daily", "weekly", "monthly", "yearly"
// The rule of a raw value, matched exactly (case included); nothing for any other text.
std::optional<EventRepeat> eventRepeatFromRawValue(std::string_view text) noexcept;
// The picker label: "Does not repeat", "Every day", "Every week", "Every month", "Every year".
std::string_view title(EventRepeat rule) noexcept;

// One entry of the calendar. A plain value, identified by `id`; equal when all nine fields are. Nothing
// checks that `end` is after `start`, and `allDay` is a display flag only: the times are real.
struct CalendarEvent {
  Uuid id;
  std::string title;
  Date start{};
  Date end{};
  bool allDay = false;
  std::string location;
  std::string notes;
  EventRepeat repeatRule = EventRepeat::none;
  std::optional<Date> repeatUntil;  // the series ends with the local day this falls on

  // A new event with a fresh random id, empty location and notes, no repeat and no end of series.
  // Throws Crypto::CryptoError(randomSourceFailed) only when the system's random source fails.
  static CalendarEvent make(std::string title, Date start, Date end, bool allDay);

  bool operator==(const CalendarEvent&) const = default;
};

// Stored form: "id", "title", "start", "end", "allDay", "location", "notes", "repeatRule" always (dates
// with whole seconds), "repeatUntil" only when present. Reading requires all but "repeatUntil" (missing
// or null is absent); an unknown rule, a bad date or identifier throws JsonError; unknown keys are ignored.
void to_json(nlohmann::json& j, const CalendarEvent& event);
void from_json(const nlohmann::json& j, CalendarEvent& event);

// One dated occurrence of an event, made by the calendar arithmetic. Equal when the events and both
// times are equal.
struct EventOccurrence {
  CalendarEvent event;
  Date start{};
  Date end{};

  // The event's id text, "-", and `start` in whole seconds since 1970 UTC, truncated toward zero
  // ("…-1" for 1.9 s, "…--1" for -1.5 s).
  std::string id() const;

  bool operator==(const EventOccurrence&) const = default;
};

}  // namespace sundrelane
