#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Words.hpp"

// What the voice conversation and the voice card say, and the small rules of dictation and wake listening.
// Pure: any thread.
namespace sundrelane::VoiceTexts {

// The phases of a voice conversation, as its strip and card show them.
inline constexpr std::string_view listening = "Listening\u2026";
inline constexpr std::string_view thinking = "Thinking\u2026";
inline constexpr std::string_view speaking = "Speaking\u2026";

inline constexpr std::string_view started =
    "Voice conversation: speak when you see \u201CListening\u201D. Press Stop, or Esc, to end it. Your voice is "
    "turned into text on this computer and never recorded.";
inline constexpr std::string_view nothingHeard = "Voice conversation ended: nothing was heard.";
// A turn whose message brought no answer to read (it failed before any text came, or it opened the agent or
// ran a Library command): the conversation listens again.
inline constexpr std::string_view noAnswer = "No answer came to read aloud, so Orvik is listening again.";
// A turn could not listen because dictation already runs in a note or the composer, which is left running.
inline constexpr std::string_view microphoneBusy =
    "Voice conversation ended: dictation is already listening. Stop it, then start the conversation again.";

// The card's fixed words, by the keys its QML reads.
std::span<const Word> words();
// The card's title for the conversation's phase ("Orvik · Listening…"), and its line of what was heard
// ("You: …"; "" while nothing was).
std::string cardTitle(std::string_view status);
// Said when the wake listener turned itself off after failing `failures` times within `window`
// ("five times within a minute"); `lastProblem` is the last failure's own sentence.
std::string wakeGaveUp(int failures, std::chrono::seconds window, std::string_view lastProblem);
std::string heardLine(std::string_view heard);

// Whether the wake phrase should be listened for: switched on, and not muted, in a voice conversation,
// dictating or while the computer sleeps, is locked or the user has switched away.
struct WakeConditions {
  bool enabled = false;
  bool muted = false;
  bool voiceChatActive = false;
  bool dictating = false;
  bool asleep = false;
};
bool wakeWanted(const WakeConditions& conditions);

// A text field's new text while dictating into it: the dictated text alone when the field held only white
// space, otherwise the field's text trimmed, one space and the dictated text.
std::string dictatedDraft(std::string_view draft, std::string_view dictated);

// Where the voice card goes: its top-left corner, 360 points in from the right edge of the screen's free
// area and with its bottom 220 points below that area's top (a taller card grows upwards, never above the
// area).
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
Point cardPosition(const Area& available, int cardHeight);

}  // namespace sundrelane::VoiceTexts
