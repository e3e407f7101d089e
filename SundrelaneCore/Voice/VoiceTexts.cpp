/*
 * Builds the sentences and small decisions of voice conversation, dictation and wake listening
 * from the arguments alone, with constant tables as the sole shared data. The message about wake
 * listening giving up is pieced together by two helpers, one wording the count and one the time
 * window. The remaining functions stand alone, so callers may use them in whatever order they
 * like.
 */
#include "Voice/VoiceTexts.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "Platform/Text.hpp"

namespace sundrelane::VoiceTexts {

namespace {

constexpr Word kWords[] = {
    {"endHelp", "End the voice conversation"},
    {"privacy", "Voice is turned into text on this computer and never recorded."},
};

// How far the card sits from the free area's right edge and its bottom from that area's top.
constexpr int kFromRight = 360;
constexpr int kBottomBelowTop = 220;

}  // namespace

std::span<const Word> words() { return kWords; }

std::string cardTitle(std::string_view status) { return "Orvik \u00B7 " + std::string(status); }

std::string heardLine(std::string_view heard) { return heard.empty() ? std::string() : "You: " + std::string(heard); }

bool wakeWanted(const WakeConditions& c) {
  return c.enabled && !c.muted && !c.voiceChatActive && !c.dictating && !c.asleep;
}

// The draft is trimmed but the dictated text is added as it came: " Buy milk " with "and eggs"
// gives "Buy milk and eggs".
std::string dictatedDraft(std::string_view draft, std::string_view dictated) {
  const std::string base = Text::trimWhitespaceAndNewlines(draft);
  if (base.empty()) return std::string(dictated);
  return base + " " + std::string(dictated);
}

// In an area at 0, 0 that is 1920 wide, x is 1560. A height of 150 gives y 70 and a bottom at 220;
// a height of 300 would give y -80, which is held at 0, so the bottom then moves down to 300.
Point cardPosition(const Area& available, int cardHeight) {
  return {available.x + available.width - kFromRight, available.y + std::max(0, kBottomBelowTop - cardHeight)};
}

namespace {

// "once", "twice", "five times"; a count past ten in figures.
std::string times(int count) {
  static constexpr std::array<std::string_view, 11> words{"no", "one", "two", "three", "four", "five",
                                                          "six", "seven", "eight", "nine", "ten"};
  if (count == 1) return "once";
  if (count == 2) return "twice";
  // The range check keeps the index inside the eleven words; negative counts go to figures as
  // well. 0 reads "no times", 12 reads "12 times".
  const std::string number = count >= 0 && count <= 10 ? std::string(words[std::size_t(count)]) : std::to_string(count);
  return number + " times";
}

// "a minute", "2 minutes", "30 seconds", "a second".
std::string span(std::chrono::seconds window) {
  const auto counted = [](long long count, std::string_view unit) {
    return count == 1 ? "a " + std::string(unit) : std::to_string(count) + " " + std::string(unit) + "s";
  };
  // Only whole minutes are worded as minutes: 120 gives "2 minutes", 90 stays "90 seconds". Zero
  // also divides evenly by 60, so it is excluded here and reads "0 seconds".
  if (window.count() != 0 && window.count() % 60 == 0) return counted(window.count() / 60, "minute");
  return counted(window.count(), "second");
}

}  // namespace

std::string wakeGaveUp(int failures, std::chrono::seconds window, std::string_view lastProblem) {
  return "Orvik stopped listening for \u201CHey Orvik\u201D because listening failed " + times(failures) +
         " within " + span(window) + ". Turn the wake phrase on again to try once more. The last problem: " +
         std::string(lastProblem);
}

}  // namespace sundrelane::VoiceTexts
