/*
 * Supplies the shortcut sheet's content from static tables: each group pairs a heading with a span
 * over its items, and groups() returns them in display order. The key names are plain text and
 * bind nothing, so they have to be kept in step with the real bindings by hand.
 */
#include "Onboarding/ShortcutList.hpp"

namespace sundrelane::ShortcutList {

namespace {

constexpr Item kConversations[] = {
    {"Ctrl+N", "New conversation"},
    {"Shift+Ctrl+N", "New incognito conversation (not saved)"},
    {"Ctrl+S", "Save this conversation to your Library"},
    {"Ctrl+Return", "Send the message"},
};
// Ctrl+K is listed here as a place and again in kFinding as the command palette, so a change to it
// belongs in both.
constexpr Item kGoTo[] = {
    {"Ctrl+K", "Search"},
    {"Ctrl+B", "Browser"},
    {"Ctrl+U", "Friends (test friends played by a local model)"},
    {"Ctrl+L", "Orvik AI"},
    {"Ctrl+J", "Notes"},
    {"Ctrl+Y", "Calendar full size (again to close)"},
    {"Shift+Ctrl+M", "Mail (a test mailbox with made-up people)"},
    {"Ctrl+I", "Library home: the graph of your Library; the sidebar opens to sections and folders"},
    {"Shift+Ctrl+R", "RSS Reader, when switched on"},
    {"Tab ↑ ↓", "Move through the left list; Return opens it"},
};
constexpr Item kReader[] = {
    {"↑ ↓", "Move through All articles, Unread, Read later and feeds; then through articles"},
    {"Tab → Return", "From the left column into the articles"},
    {"Shift+Tab ←", "Back to the left column"},
};
constexpr Item kFinding[] = {
    {"Ctrl+K", "Command palette: any action, conversation or page"},
    {"Ctrl+1–Ctrl+9", "While Ctrl+K is open: run the first nine rows"},
    {"Esc", "Close Ctrl+K"},
    {"Alt+Ctrl+T", "Add a to-do"},
};
constexpr Item kWindow[] = {
    {"Shift+Ctrl+F", "Focus mode (only the conversation)"},
    {"Alt+Ctrl+0", "Show or hide the side panel"},
    {"Meta+Ctrl+S", "Show or hide the sidebar"},
    {"Ctrl+,", "Settings"},
    {"Ctrl+/", "This list"},
};

// An item array reaches the sheet only through a row here.
constexpr Group kGroups[] = {
    {"Conversations", kConversations}, {"Go to", kGoTo},          {"RSS Reader", kReader},
    {"Finding things", kFinding},      {"The window", kWindow},
};

}  // namespace

std::span<const Group> groups() { return kGroups; }

// Any action other than `dictate` gets the general text, including one added later. Both results
// are literals, so the view stays valid and nothing is allocated.
std::string_view globalShortcutMeaning(GlobalShortcutAction action) noexcept {
  return action == GlobalShortcutAction::dictate ? "Bring Orvik to the front and start dictation"
                                                 : "Bring Orvik to the front";
}

}  // namespace sundrelane::ShortcutList
