/*
 * Works out the voice pane's texts and choices from the caller's voices and labels, and keeps no
 * state between calls. Labels and the chosen voice are matched by a voice's id, the voices worth
 * installing by its name. withLabel makes the map that displayName reads, and bestRow builds its
 * row from displayName.
 */
#include "Settings/VoiceSettings.hpp"

#include <algorithm>
#include <array>

namespace sundrelane::VoiceSettings {

std::string displayName(const Voice& voice, const Labels& labels) {
  const auto label = labels.find(voice.id);
  if (label == labels.end()) return voice.descriptiveName;
  return label->second + " (" + voice.name + ")";
}

std::string bestRow(std::span<const Voice> voices, const Labels& labels) {
  std::string row = "Best on this computer";
  if (!voices.empty()) row += " (" + displayName(voices.front(), labels) + ")";
  return row;
}

const Voice* namedVoice(std::span<const Voice> voices, const std::optional<std::string>& spoken) {
  if (voices.empty()) return nullptr;
  // An id that is no longer in the list ends up at the first voice, just as no choice does. The
  // pointer returned refers into the caller's storage and lives no longer than that.
  if (spoken) {
    const auto chosen = std::ranges::find(voices, *spoken, &Voice::id);
    if (chosen != voices.end()) return &*chosen;
  }
  return &voices.front();
}

Labels withLabel(Labels labels, std::string_view name, const std::string& id) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!name.empty() && blank(name.front())) name.remove_prefix(1);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  // Tested after the trimming, so a name of blanks alone erases the entry too. Otherwise
  // displayName would find an empty label and show " (Kal)".
  if (name.empty()) labels.erase(id);
  else labels[id] = std::string(name);
  return labels;
}

namespace {

// Festival's voices in Debian, which speech-dispatcher speaks with through speech-dispatcher-festival.
constexpr std::array<Suggestion, 3> kSuggestions{{
    {"festvox-us-slt-hts", "cmu_us_slt_arctic_hts", "SLT", "US English", "female, Festival"},
    {"festvox-kallpc16k", "kal_diphone", "Kal", "US English", "male, Festival"},
    {"festvox-kdlpc16k", "ked_diphone", "Ked", "US English", "male, Festival"},
}};

}  // namespace

std::span<const Suggestion> worthDownloading() { return kSuggestions; }

bool isInstalled(const Suggestion& suggestion, std::span<const Voice> voices) {
  // An exact match on the name, not the id: "kal_diphone" counts as installed, "Kal_Diphone" does
  // not.
  return std::ranges::any_of(voices, [&](const Voice& voice) { return voice.name == suggestion.voice; });
}

bool hasBetterThanStandard(std::span<const Voice> voices) {
  return std::ranges::any_of(kSuggestions, [&](const Suggestion& s) { return isInstalled(s, voices); });
}

std::string_view label(WakeAction action) noexcept {
  switch (action) {
    case WakeAction::voice: return "A voice conversation";
    case WakeAction::dictation: return "Dictation into the message box (brings Orvik forward)";
  }
  // A value that no case handles gets an empty label.
  return {};
}

std::string_view label(VoiceSurface surface) noexcept {
  switch (surface) {
    case VoiceSurface::widget: return "A small floating box (Orvik stays where it is)";
    case VoiceSurface::window: return "Bring Orvik\u2019s window forward";
  }
  return {};
}

}  // namespace sundrelane::VoiceSettings
