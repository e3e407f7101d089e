/*
 * Decides which strips appear above the messages and what they say. modeStrip and wakeStrip each
 * give their notice a key, and the caller passes in the set of keys already dismissed. The
 * functions only read that set, so remembering a dismissal is the caller's task.
 */
#include "ChatScreen/Strips.hpp"

namespace sundrelane::Strips {

ModeStrip modeStrip(bool hasChat, bool isPrivate, bool isIncognito, WikiMode mode,
                    const std::set<std::string>& dismissed) {
  ModeStrip strip;
  if (!hasChat) return strip;
  strip.privateRow = isPrivate;
  strip.incognitoRow = isIncognito;
  // Set even when the tip itself stays absent. The key names the mode, so hiding the tip of one
  // mode leaves those of the others visible.
  strip.tipKey = "wikimode-" + std::string(title(mode));
  if (mode != WikiMode::off && !dismissed.contains(strip.tipKey))
    strip.tip = "Library " + std::string(title(mode)) + ": " + std::string(explanation(mode)) +
                " Type /nolibrary before a message to skip it once, or /library to force it.";
  return strip;
}

std::string privateSentence() {
  return "Private mode blocks cloud models and uses only models on this computer. Orvik checks this before every "
         "send.";
}

std::string incognitoSentence() {
  return "Incognito is on: this chat is not saved to disk and can\u2019t be saved to your Library. It disappears "
         "when you quit.";
}

std::string voiceText(const std::string& status) { return "Voice conversation \u00B7 " + status; }

WakeStrip wakeStrip(bool enabled, bool voiceActive, bool muted, bool asleep, bool listening,
                    const std::set<std::string>& dismissed) {
  auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
  WakeStrip strip;
  // Awake, unmuted and listening gives "wake-false-false-true". A change in one of the flags makes
  // another key, so a strip hidden in one state can return in the next.
  strip.key = "wake-" + flag(muted) + "-" + flag(asleep) + "-" + flag(listening);
  strip.shows = enabled && !voiceActive && !dismissed.contains(strip.key);
  strip.symbol = muted ? "mic.slash" : "ear";
  // The order matters when flags overlap: muted and asleep together read as muted, matching the
  // symbol and button, which depend on muted alone.
  strip.text = muted       ? "\u201CHey Orvik\u201D is muted"
               : asleep    ? "\u201CHey Orvik\u201D is paused while the computer sleeps or is locked"
               : listening ? "Listening for \u201CHey Orvik\u201D (on this computer only; nothing is kept)"
                           : "\u201CHey Orvik\u201D is starting\u2026";
  strip.button = muted ? "Unmute" : "Mute";
  return strip;
}

}  // namespace sundrelane::Strips
