/*
 * Keeps the fixed words of the help surfaces as key and text pairs in one static table, which
 * words() exposes as a span without copying.
 */
#include "Onboarding/HelpTexts.hpp"

namespace sundrelane::HelpTexts {

namespace {

// The key is what the QML looks up, so the text may be reworded freely but a key only together
// with its readers. "keyboardShortcuts" and "shortcutsTitle" hold equal text under separate keys,
// so one can change alone.
constexpr Word kWords[] = {
    {"done", "Done"},
    // The setup checklist.
    {"welcome", "Welcome to Orvik"},
    {"welcomeWhy", "Here is what Orvik needs from this computer, and why. Nothing here is switched on without you."},
    {"openAgain", "You can open this again from the Help menu (Setup Checklist)."},
    {"rowGood", "In order"},
    {"rowNeedsAttention", "Needs attention"},
    {"rowUnchecked", "Not checked"},
    // The help sheet.
    {"helpTitle", "Help"},
    {"takeTour", "Take the tour"},
    {"keyboardShortcuts", "Keyboard shortcuts"},
    // The keyboard-shortcut sheet.
    {"shortcutsTitle", "Keyboard shortcuts"},
    {"fromAnyApp", "From any app"},
    {"noGlobalShortcut",
     "No global shortcut is set yet. Choose one, such as F13 or Alt+Space, to open Orvik from anywhere."},
    {"chooseGlobalShortcut", "Choose a global shortcut…"},
    {"whereToChoose", "In Settings, open the Shortcuts tab and click “Not set”."},
};

}  // namespace

std::span<const Word> words() { return kWords; }

}  // namespace sundrelane::HelpTexts
