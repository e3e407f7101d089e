#include "Voice/VoiceTexts.hpp"

#include <algorithm>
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

std::string dictatedDraft(std::string_view draft, std::string_view dictated) {
  const std::string base = Text::trimWhitespaceAndNewlines(draft);
  if (base.empty()) return std::string(dictated);
  return base + " " + std::string(dictated);
}

Point cardPosition(const Area& available, int cardHeight) {
  return {available.x + available.width - kFromRight, available.y + std::max(0, kBottomBelowTop - cardHeight)};
}

std::string wakeGaveUp(std::string_view lastProblem) {
  return "Orvik stopped listening for \u201CHey Orvik\u201D because listening failed five times within a minute. "
         "Turn the wake phrase on again to try once more. The last problem: " +
         std::string(lastProblem);
}

}  // namespace sundrelane::VoiceTexts
