#pragma once

// The rules of the voice pane: the rows of its voice picker, the name it gives a voice, the user's names
// for voices, the voices worth installing and whether one is installed, and the labels of the wake phrase's
// choices. Speech goes through speech-dispatcher, whose voices carry no quality tier: the voices better
// than its standard ones are those that Debian packages add. Pure functions; any thread. Never throw but
// std::bad_alloc.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Navigation/Places.hpp"

namespace sundrelane::VoiceSettings {

// One installed voice as the pane lists it: what chooses it, its name and its descriptive name
// ("en-gb · British English, Standard").
struct Voice {
  std::string id;
  std::string name;
  std::string descriptiveName;
  bool operator==(const Voice&) const = default;
};

using Labels = std::map<std::string, std::string>;

// The speaking rate the speech service calls usual, and the span of rates the speed slider offers.
inline constexpr float defaultRate = 0.5f;
inline constexpr float slowestRate = 0.35f;
inline constexpr float fastestRate = 0.65f;

// The voice's name in the picker: the user's name for it, " (", its own name and ")"; its descriptive name
// without one.
std::string displayName(const Voice& voice, const Labels& labels);

// The picker's first row, which leaves the choice to the computer: "Best on this computer", then " (", the
// display name of the first voice and ")" when there is one.
std::string bestRow(std::span<const Voice> voices, const Labels& labels);

// The voice the name field names: the one `spoken` chooses, else the first; none without voices.
const Voice* namedVoice(std::span<const Voice> voices, const std::optional<std::string>& spoken);

// `labels` with the user's name `name` for voice `id`: blanks and tabs trimmed at both ends; a name with
// nothing left removes the voice's entry.
Labels withLabel(Labels labels, std::string_view name, const std::string& id);

// A voice worth installing: the Debian package that brings it, the name the speech service lists it by,
// the name shown, its region and what it is.
struct Suggestion {
  std::string_view package;
  std::string_view voice;
  std::string_view name;
  std::string_view region;
  std::string_view kind;
};

// The voices worth installing, in the order shown.
std::span<const Suggestion> worthDownloading();

// Whether `voices` holds the suggestion's voice by exactly its name.
bool isInstalled(const Suggestion& suggestion, std::span<const Voice> voices);

// Whether any voice worth installing is among `voices`: the speech service's own voices all sound robotic.
bool hasBetterThanStandard(std::span<const Voice> voices);

// The labels of the wake phrase's pickers.
std::string_view label(WakeAction action) noexcept;
std::string_view label(VoiceSurface surface) noexcept;

}  // namespace sundrelane::VoiceSettings
