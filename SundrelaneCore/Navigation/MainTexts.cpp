/*
 * Holds one constant table of key and text pairs and hands out a view of it. Callers look words up
 * by key, so a text can be reworded here freely, while a renamed key must be renamed in the QML
 * that reads it too.
 */
#include "Navigation/MainTexts.hpp"

namespace sundrelane::MainTexts {

namespace {

// In Qt menu titles the letter after "&" is the mnemonic, so "&File" answers to Alt+F, and two
// menus of one bar should not share a letter. Some keys differ only in use: "leaveFocusMode" is
// the command in title case, "leaveFocusModeName" the control's name in sentence case. The
// shortcut inside "leaveFocusModeHelp" is plain text and does not follow a change of the real key
// binding.
constexpr Word kWords[] = {
    {"windowTitle", "Orvik"},

    // The menus and their commands.
    {"fileMenu", "&File"},
    {"editMenu", "&Edit"},
    {"viewMenu", "&View"},
    {"goMenu", "&Go"},
    {"helpMenu", "&Help"},
    {"newConversation", "New Conversation"},
    {"newIncognitoConversation", "New Incognito Conversation"},
    {"showHiddenChats", "Show Hidden Chats\u2026"},
    {"save", "Save"},
    {"quit", "Quit"},
    {"cut", "Cut"},
    {"copy", "Copy"},
    {"paste", "Paste"},
    {"selectAll", "Select All"},
    {"addTodo", "Add a To-do\u2026"},
    {"preferences", "Preferences\u2026"},
    {"commandPalette", "Command Palette"},
    {"focusMode", "Focus Mode"},
    {"leaveFocusMode", "Leave Focus Mode"},
    {"showSidePanel", "Show Side Panel"},
    {"hideSidePanel", "Hide Side Panel"},
    {"showSidebar", "Show Sidebar"},
    {"hideSidebar", "Hide Sidebar"},
    {"search", "Search"},
    {"browser", "Browser"},
    {"friends", "Friends"},
    {"orvikAI", "Orvik AI"},
    {"library", "Library"},
    {"rss", "RSS Reader"},
    {"calendarFullSize", "Calendar, Full Size"},
    {"notes", "Notes"},
    {"mail", "Mail"},
    {"help", "Orvik Help"},
    {"tour", "Take the Tour"},
    {"shortcuts", "Keyboard Shortcuts"},
    {"checklist", "Setup Checklist"},

    // The placeholder pages that are not built yet, by the place's name.
    {"calendar", "Calendar"},

    // The window's own controls.
    {"leaveFocusModeHelp", "Leave focus mode (Shift+Ctrl+F)"},
    {"leaveFocusModeName", "Leave focus mode"},
    {"resizeHelp", "Drag to resize; double-click to reset"},

    // The sheets and confirmations.
    {"kbJobSheet", "Library update"},
    {"moveToTrash", "Move to Trash"},
    {"deleteChat", "Delete Chat"},
    {"cancel", "Cancel"},

    // The rename dialog.
    {"renameTitle", "Rename this chat"},
    {"chatTitleField", "Chat title"},
    {"rename", "Rename"},

    // The attachment preview.
    {"original", "Original"},
    {"textRead", "Text Orvik read"},
    {"saveAsPages", "Save to your Library as pages\u2026"},
    {"saveAsPagesHelp", "Turn this document into Library pages, shown for your review first"},
    {"done", "Done"},
    {"keptTheStart", "This document is long, so Orvik kept only the start."},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const Word> words() { return kWords; }

}  // namespace sundrelane::MainTexts
