/*
 * Turns the speech service's installed voices into the list a user picks from, and puts voices and
 * regions into words. options filters and sorts for a locale, comparing codes in the form
 * hyphenated gives; the label methods of VoiceOption build the text shown for each entry.
 */
#include "Voice/VoiceCatalog.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "Platform/Text.hpp"

namespace orvik {

std::string VoiceOption::qualityLabel() const {
  if (qualityRank >= 3) return "Premium";
  if (qualityRank == 2) return "Enhanced";
  return "Standard";
}

std::string VoiceOption::regionLabel() const { return VoiceCatalog::regionLabel(language); }

// A voice "Alan" of "en-GB" with rank 1 and no gender reads "Alan · British English, Standard".
std::string VoiceOption::descriptiveName() const {
  std::string labels;
  for (const std::string& label : {regionLabel(), gender, qualityLabel()}) {
    if (label.empty()) continue;
    if (!labels.empty()) labels += ", ";
    labels += label;
  }
  return name + " \u00B7 " + labels;
}

namespace VoiceCatalog {

std::string hyphenated(std::string_view code) {
  std::string text(code);
  std::replace(text.begin(), text.end(), '_', '-');
  return text;
}

bool plainName(std::string_view text) {
  constexpr std::size_t longest = 200;
  if (text.size() > longest || !sundrelane::Text::isValidUTF8(text)) return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    // Unsigned, since the bytes of a non-ASCII letter would be negative in a signed char and count
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::string regionLabel(std::string_view language) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> labels = {{
      {"en-US", "US English"},
      {"en-GB", "British English"},
      {"en-AU", "Australian English"},
      {"en-IE", "Irish English"},
      {"en-ZA", "South African English"},
      {"en-IN", "Indian English"},
      {"en-CA", "Canadian English"},
  }};
  const std::string code = hyphenated(language);
  for (const auto& [known, label] : labels)
    if (code == known) return std::string(label);
  // The code as it was given, not the hyphenated copy: "de_DE" stays "de_DE".
  return std::string(language);
}

std::vector<VoiceOption> options(const std::vector<SystemVoice>& installed, std::string_view locale) {
  const std::string region = hyphenated(locale);
  // "en_GB" gives region "en-GB" and wanted "en"; a locale without a region is taken whole.
  std::string wanted = region.substr(0, region.find('-'));
  // "C" and "POSIX" name no language.
  if (wanted.empty() || !std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    wanted = "en";
  std::vector<VoiceOption> found;
  for (const SystemVoice& voice : installed) {
    const bool ownVoice = voice.variant.empty() || voice.variant == "none";
    if (ownVoice && voice.language.starts_with(wanted)) found.push_back({voice.name, voice.name, voice.language, 1, {}});
  }
  // With region "en-GB" and equal ranks, Zoe (en-GB) comes before Amy and Bob (both en-US).
  std::stable_sort(found.begin(), found.end(), [&region](const VoiceOption& a, const VoiceOption& b) {
    if (a.qualityRank != b.qualityRank) return a.qualityRank > b.qualityRank;
    const bool aHere = a.language == region, bHere = b.language == region;
    if (aHere != bHere) return aHere;
    return a.name < b.name;
  });
  return found;
}

}  // namespace VoiceCatalog

}  // namespace orvik
