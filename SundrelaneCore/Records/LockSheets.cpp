/*
 * Holds the fixed wording of the lock screens and the rules for the lock form's two password
 * fields. The form asks `mismatch` whether to show the difference and `acceptable` whether to go
 * on; both compare through Text::nfc, so they cannot disagree about what equal means. Nothing here
 * keeps state between calls.
 */
#include "Records/LockSheets.hpp"

#include "Platform/Text.hpp"
#include "Records/ChatLock.hpp"

namespace sundrelane::LockSheets {

namespace {

// Pairs of key and text. A renamed key has to be renamed where it is looked up as well, since
// nothing in this table ties the two together.
constexpr ::sundrelane::Word kWords[] = {
    {"lockTitle", "Lock this chat"},
    {"lockIntro", "Without the password, nobody can read this chat, including you and Orvik. Orvik never stores the password. If you forget it, only the recovery code you will see next can open the chat."},
    {"newPassword", "Password (at least 8 characters)"},
    {"again", "Type it again"},
    {"mismatch", "The two passwords don’t match."},
    {"alsoHide", "Also hide it from the chat list"},
    {"protects", "What this protects: the chat on this computer, and from anyone who opens Orvik while you are away. It does not protect against software already running as you, and Orvik can’t promise that every copy of the text is wiped from memory the instant a chat locks."},
    {"locking", "Locking…"},
    {"lockChat", "Lock chat"},
    {"recoveryTitle", "Your recovery code"},
    {"recoveryIntro", "Write this down or save it somewhere safe, away from this computer. It is shown only once and Orvik does not keep it. It is the only way to open this chat if you forget the password."},
    {"copy", "Copy"},
    // The copy is marked secret for clipboard managers and taken off the clipboard again.
    {"copyNote", "The copy is taken off your clipboard after 60 seconds, and clipboard managers are asked not to keep it."},
    {"saved", "I have saved this code somewhere safe"},
    {"done", "Done"},
    {"removeTitle", "Remove the lock"},
    {"removeIntro", "Type the password to remove the lock. The chat will be saved like any other chat, and will no longer be hidden."},
    {"password", "Password"},
    {"removeLock", "Remove lock"},
    {"revealTitle", "Show hidden chats"},
    {"revealIntro", "Type a password. Every hidden chat that password opens will appear in your list until you hide them again."},
    {"checking", "Checking…"},
    {"show", "Show"},
    {"lockedTitle", "This chat is locked"},
    {"lockedByPassword", "Type its password to open it. It locks again when you leave it."},
    {"lockedByCode", "Type the recovery code you saved when you locked it."},
    {"recoveryCode", "Recovery code"},
    {"open", "Open"},
    {"forgot", "I forgot my password"},
    {"usePassword", "Use my password instead"},
    {"deleteChat", "Delete this chat…"},
    {"deleteTip", "Asks first, then deletes the chat from this computer."},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const ::sundrelane::Word> words() { return kWords; }

bool mismatch(std::string_view password, std::string_view again) {
  // With "longenough" typed and the second field still empty this is false, so no complaint shows
  // while the user has yet to retype; `acceptable` is false at that moment too, as the two texts
  // differ.
  return !again.empty() && Text::nfc(again) != Text::nfc(password);
}

bool acceptable(std::string_view password, std::string_view again) {
  // Two empty fields agree here, so it is left to ChatLock::passwordProblem to turn them down.
  return Text::nfc(password) == Text::nfc(again) && !ChatLock::passwordProblem(password);
}

// Both answers are string literals, so the returned view stays valid.
std::string_view hidingNote(bool hide) noexcept {
  // The menu command is named: it reaches the reveal sheet from anywhere in the main window.
  return hide ? "A hidden chat does not appear anywhere. To see it again, use Shift+Ctrl+H (“Show Hidden Chats…”) and type its password."
              : "A locked chat still appears in the list as “Locked chat”, with no title.";
}

}  // namespace sundrelane::LockSheets
