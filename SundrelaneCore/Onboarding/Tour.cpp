/*
 * Holds the tour's fixed stops and button words, and computes everything else from the arguments,
 * so nothing here remembers which stop is showing. The caller keeps the current index, passes it
 * to the stepping functions and stores what they return, with none meaning that no tour runs. For
 * a stop with an anchor, the anchor's bounds are widened into a cut-out, and that widened
 * rectangle is what the card is then placed against.
 */
#include "Onboarding/Tour.hpp"

#include <algorithm>

namespace sundrelane::Tour {

namespace {

// A stop's place in this array is its index, and the stepping and the counter take their total
// from the array's size. The number of stops written out in the welcome text does not follow it
// and must be changed by hand.
constexpr TourStep kSteps[] = {
    {"welcome", "Welcome to Orvik",
     "A quick look around: eight short stops. Press Next, or Esc to skip. You can take this tour again from the "
     "Help menu.",
     std::nullopt},
    {"places", "Your places",
     "Orvik AI for conversations, then Notes, your Library, the Browser, RSS, Mail and Friends. Each has a "
     "shortcut, and you can drag them into any order.",
     "places"},
    {"model", "Choose a model",
     "Pick a model on this computer, or a cloud model with your own key. Private mode blocks cloud models and uses "
     "only models on this computer. Orvik checks this before every send.",
     "model"},
    {"composer", "Ask anything", "Type or dictate here. The paperclip attaches a PDF or Word file for Orvik to read.",
     "composer"},
    {"quick", "Keep what matters",
     "To Do, Calendar and Save turn a conversation into tasks, dates or Library pages. Each shows you what it found "
     "first; nothing is added until you approve.",
     "quick"},
    {"panel", "Context, to-dos, sources",
     "The right panel shows related pages and chats, your to-do list, and the pages an answer used.", "panel"},
    {"search", "Find anything: Ctrl+K",
     "Search every page, note and conversation by any word, and run any action from the keyboard.", "tab-search"},
    {"done", "You\u2019re ready",
     "Ctrl+I opens your Library, Ctrl+J your notes, Ctrl+Y the full calendar. Help (Shift+Ctrl+/) explains the "
     "rest.",
     std::nullopt},
};

constexpr Word kWords[] = {
    {"skip", "Skip tour"},
    {"back", "Back"},
    {"next", "Next"},
    {"done", "Done"},
};

// The card's size for placement (its drawn height follows its text), its gap to the cut-out and its margin
// from the overlay's edges.
constexpr double kCardWidth = 320;
constexpr double kCardHeight = 190;
constexpr double kGap = 16;
constexpr double kMargin = 12;
constexpr double kGrow = 6;

// `value` kept at least `low` first, then at most `high`: a room too small for both gives `high`.
double clamp(double value, double low, double high) { return std::min(high, std::max(value, low)); }

}  // namespace

std::span<const TourStep> steps() { return kSteps; }

// With version at 1, a stored 0 starts the tour and a stored 1 does not; raising version shows it
// again to everyone.
bool shouldStart(std::int64_t seenVersion) noexcept { return seenVersion < version; }

std::optional<std::size_t> next(std::optional<std::size_t> step) noexcept {
  // With eight stops, 6 moves to 7, and 7 ends the tour because 7 + 1 reaches the size. An index
  // past the end also gives none.
  if (!step || *step + 1 >= std::size(kSteps)) return std::nullopt;
  return *step + 1;
}

std::optional<std::size_t> previous(std::optional<std::size_t> step) noexcept {
  // The index is unsigned, so subtracting from 0 would wrap round to a huge value.
  if (!step || *step == 0) return step;
  return *step - 1;
}

std::string counter(std::size_t index) {
  return std::to_string(index + 1) + " of " + std::to_string(std::size(kSteps));
}

TourRect cutOut(const TourRect& anchor) noexcept {
  // The origin moves out by kGrow and the size grows by twice that, to cover both sides: x 100 and
  // width 40 become 94 and 52.
  return {anchor.x - kGrow, anchor.y - kGrow, anchor.width + 2 * kGrow, anchor.height + 2 * kGrow};
}

TourPoint cardPosition(const std::optional<TourRect>& cutOut, double width, double height) noexcept {
  const TourPoint centre{width / 2, height / 2};
  if (!cutOut) return centre;
  const TourRect& r = *cutOut;
  const double halfWidth = kCardWidth / 2;
  const double halfHeight = kCardHeight / 2;
  // Results are card centres, hence the half sizes. In a height of 600 the centre stays between
  // 107 and 493, so a cut-out centred at 40 gives 107.
  const double besideY = clamp(r.y + r.height / 2, halfHeight + kMargin, height - halfHeight - kMargin);
  const double aboveOrBelowX = clamp(r.x + r.width / 2, halfWidth + kMargin, width - halfWidth - kMargin);
  // Each side must hold the whole card with room to spare: a card that would touch the edge goes elsewhere.
  if (r.x + r.width + kGap + kCardWidth < width) return {r.x + r.width + kGap + halfWidth, besideY};
  // The card's left edge would be at r.x - 336, so a cut-out starting at exactly 336 is refused
  // here and the space below is tried.
  if (r.x - kGap - kCardWidth > 0) return {r.x - kGap - halfWidth, besideY};
  if (r.y + r.height + kGap + kCardHeight < height) return {aboveOrBelowX, r.y + r.height + kGap + halfHeight};
  if (r.y - kGap - kCardHeight > 0) return {aboveOrBelowX, r.y - kGap - halfHeight};
  return centre;
}

std::span<const Word> words() { return kWords; }

}  // namespace sundrelane::Tour
