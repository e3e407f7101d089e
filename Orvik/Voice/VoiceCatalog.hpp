#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Base/Synthesiser.hpp"

namespace orvik {

// One installed voice as the settings list it.
struct VoiceOption {
  std::string id;        // what chooses the voice (the speech service's name of it)
  std::string name;      // what the user reads
  std::string language;  // the language code with its region, as the service gives it ("en-GB")
  int qualityRank = 1;   // 1 standard, 2 enhanced, 3 premium; the speech service here has standard voices only
  std::string gender;    // "male", "female", or empty when the service does not say

  // "Premium", "Enhanced" or "Standard".
  std::string qualityLabel() const;
  std::string regionLabel() const;
  // The name, " · ", then the region, gender and quality labels that are not empty, joined by ", ".
  std::string descriptiveName() const;

  bool operator==(const VoiceOption&) const = default;
};

namespace VoiceCatalog {

// The region of the English language codes in words ("en-GB" or "en_GB": "British English"); any other
// code comes back as given.
std::string regionLabel(std::string_view language);

// The voices of `installed` for the language of `locale` ("en_GB", "de_DE"; "en" when it names none),
// best first: higher quality, then the locale's own region, then by name. Variants are left out: each
// language's voice comes in a hundred of them, which would bury the languages in the list.
std::vector<VoiceOption> options(const std::vector<SystemVoice>& installed, std::string_view locale);
// A locale code as a language tag: "en_GB" is "en-GB".
std::string hyphenated(std::string_view code);

// Whether `text`, a voice's name, language or variant from the speech service or the settings, may be
// handed to the service and shown: short UTF-8 text without control characters (a line break would end
// the service's command and start another).
bool plainName(std::string_view text);

}  // namespace VoiceCatalog

}  // namespace orvik
