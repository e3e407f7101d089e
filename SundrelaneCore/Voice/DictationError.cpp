/*
 * Turns a dictation failure into an exception that carries its finished sentence. The constructor
 * has sentenceOf write the sentence once and stores it, so what() only returns a pointer into the
 * object. classify starts from a recogniser's raw message and picks one of two cases for that same
 * constructor.
 */
#include "Voice/DictationError.hpp"

#include <utility>

#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

std::string sentenceOf(DictationError::Case kind, const std::string& detail) {
  using enum DictationError::Case;
  switch (kind) {
    case onDeviceUnavailable:
      return "This computer can't turn speech into text on the computer itself for \u201C" + detail +
             "\u201D, and Orvik never sends your voice anywhere. No speech recognition model for this language is "
             "installed.";
    case failed: return "Dictation stopped: " + detail;
    case speechPermissionDenied:
      return "Orvik needs permission to use speech recognition. Open the system settings \u2192 Privacy & Security "
             "\u2192 Speech Recognition and turn Orvik on.";
    case microphonePermissionDenied:
      return "Orvik needs permission to use the microphone. Open the system settings \u2192 Privacy & Security "
             "\u2192 Microphone and turn Orvik on.";
    case recognizerUnavailable: return "Speech recognition isn't available right now. Try again in a moment.";
    case noMicrophone: return "Orvik couldn't find a microphone.";
    case dictationDisabled:
      return "Dictation is switched off on this computer. Open the system settings \u2192 Keyboard, turn on "
             "Dictation (and, if asked, Siri), then press the microphone again. Orvik still turns your voice into "
             "text on this computer only.";
  }
  return {};
}

}  // namespace

// Relies on the members' order in the class: kind_ and detail_ are set before sentence_ is built
// from them. The parameter has been moved from by then, so sentenceOf must read the member.
DictationError::DictationError(Case kind, std::string detail)
    : kind_(kind), detail_(std::move(detail)), sentence_(sentenceOf(kind_, detail_)) {}

DictationError DictationError::classify(const std::string& message) {
  const std::string lower = Text::lowercased(message);
  const auto has = [&lower](std::string_view word) { return lower.find(word) != std::string::npos; };
  // "Siri is disabled" matches, while "Microphone disabled" goes on to failed.
  if (has("disabled") && (has("dictation") || has("siri"))) return DictationError(Case::dictationDisabled);
  // Passes on the message as received; the lowercase copy serves only the search.
  return DictationError(Case::failed, message);
}

}  // namespace sundrelane
