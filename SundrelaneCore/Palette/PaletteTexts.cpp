#include "Palette/PaletteTexts.hpp"

namespace sundrelane::PaletteTexts {

namespace {

constexpr Word kWords[] = {
    {"searchPlaceholder", "Search anything…"},
    {"checkIndex", "Check the index"},
    {"searchField", "Search the palette"},
    {"results", "Results"},
};

// Every action whose feature is there, in the palette's order. "undo" and "hideagain" are conditional.
constexpr Action kActions[] = {
    {"new", "Orvik AI", "Start a new conversation", "square.and.pencil", "Ctrl+N"},
    {"incognito", "New incognito conversation", "", "eye.slash", "Shift+Ctrl+N"},
    {"kb", "Show Library", "", "books.vertical", "Ctrl+I"},
    {"chats", "Show conversations", "", "bubble.left.and.bubble.right", ""},
    {"fullcalendar", "Open the calendar full size", "", "calendar", "Ctrl+Y"},
    {"notes", "Show Notes", "Quick notes, kept on this computer", "note.text", "Ctrl+J"},
    {"newnote", "New note", "", "square.and.pencil", ""},
    {"save", "Save this conversation to your Library", "", "tray.and.arrow.down", "Ctrl+S"},
    {"undo", "Undo the last save to your Library", "", "arrow.uturn.backward", ""},
    {"attach", "Attach a document", "Add a file to this conversation", "paperclip", ""},
    {"importdoc", "Import a document into your Library…", "Turn a PDF, Word or text file into Library pages",
     "square.and.arrow.down.on.square", ""},
    {"addwiki", "Add a section to your Library", "", "plus.circle", ""},
    {"obsidian", "Open this page in Obsidian", "Opens the page you are reading in the Obsidian app",
     "arrow.up.forward.app", ""},
    {"query", "Change how this chat uses my Library", "Off, Auto or Always", "text.book.closed", ""},
    {"private", "Turn Private on or off for this chat", "Local models only", "sunglasses", ""},
    {"ghost", "Turn Incognito on or off for this chat", "", "eye.slash", ""},
    {"todo", "Add a to-do", "", "checklist", "Alt+Ctrl+T"},
    {"createfile", "Create a file (PDF, Word…)", "Draft a document and save it on this computer", "doc.badge.plus",
     ""},
    {"agent", "Run an agent…", "Give Orvik a goal; you approve every change", "figure.walk.motion", ""},
    {"focus", "Focus mode", "Hide everything but the conversation", "rectangle.center.inset.filled",
     "Shift+Ctrl+F"},
    {"context", "Show or hide the side panel", "", "sidebar.right", "Alt+Ctrl+0"},
    {"help", "Help: how to do things", "A short guide and every shortcut", "questionmark.circle", "Shift+Ctrl+/"},
    {"shortcuts", "Show keyboard shortcuts", "Including the global shortcut", "keyboard", "Ctrl+/"},
    {"indexhealth", "Check the search index", "Which pages search can see, and any it cannot", "stethoscope", ""},
    {"tour", "Take the welcome tour", "Eight short stops around the window", "figure.walk", ""},
    {"setup", "Setup checklist", "What Orvik needs, and why", "list.bullet.clipboard", ""},
    {"settings", "Open settings", "", "gearshape", "Ctrl+,"},
    {"reveal", "Show hidden chats…", "Type a password to see chats you hid", "eye", ""},
    {"hideagain", "Hide revealed chats again", "", "eye.slash", ""},
};

}  // namespace

std::span<const Word> words() { return kWords; }

std::vector<Action> actions(bool canUndoSave, bool hiddenChatsRevealed) {
  std::vector<Action> out;
  for (const Action& action : kActions) {
    if (action.id == "undo" && !canUndoSave) continue;
    if (action.id == "hideagain" && !hiddenChatsRevealed) continue;
    out.push_back(action);
  }
  return out;
}

std::string libraryUseNotice(WikiMode mode) {
  return "Library: " + std::string(title(mode)) + ". " + std::string(explanation(mode));
}

std::optional<std::string> conversationSubtitle(const std::optional<std::string>& subtitle, bool foundOnlyInText) {
  if (!foundOnlyInText) return subtitle;
  return subtitle ? *subtitle + " · found in the conversation" : "found in the conversation";
}

std::string pageSubtitle(std::string_view sectionName, bool foundOnlyInText) {
  return std::string(sectionName) + (foundOnlyInText ? " · found in the page text" : "");
}

std::string noteSubtitle(bool foundOnlyInText) { return foundOnlyInText ? "Note · found in the text" : "Note"; }

std::string footer(std::size_t conversations, std::size_t pages) {
  return "Searching " + std::to_string(conversations) + (conversations == 1 ? " conversation" : " conversations") +
         " and " + std::to_string(pages) + (pages == 1 ? " Library page" : " Library pages") + ", titles and text";
}

std::string nothingMatches(std::string_view query) { return "Nothing matches “" + std::string(query) + "”."; }

std::string badge(int number) { return "Ctrl+" + std::to_string(number); }

std::string badgeHelp(int number) { return "While this box is open, " + badge(number) + " runs this row"; }

}  // namespace sundrelane::PaletteTexts
