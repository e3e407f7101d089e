/*
 * Derives the actions menu and the header's quick buttons from one snapshot of the chat's state.
 * Nothing is kept between calls, so a changed state needs a new call before the enabled flags
 * follow it.
 */
#include "ChatScreen/ChatActions.hpp"

namespace sundrelane::ChatActions {

QuickButtons quickButtons(const MenuState& s) {
  // This switches off all three buttons, including Save, whereas the menu's "save" item keeps
  // following canSave during an extraction.
  if (s.extracting) return {};
  // The values are matched by position: to-do, calendar, save.
  return {!s.emptyChat, !s.emptyChat, s.canSave};
}

// Enabling follows four patterns: saving needs canSave, the other Library items need an open
// section, items that work on the conversation need a message, and the rest are always enabled.
// Adding action items also waits for a running extraction.
std::vector<Item> items(const MenuState& s) {
  const bool talked = !s.emptyChat;
  // Builds the items that send a ready-made message. They are the only ones that carry a prompt,
  // and they need a chat with something to refer to.
  auto ask = [&](const char* id, const char* label, const char* symbol, const char* prompt) {
    return Item{id, "Ask Orvik", label, symbol, talked, std::string(prompt)};
  };
  // The list order is the menu order, so items of one section must stay next to each other. The
  // closing {} in the other rows means no prompt.
  return {
      {"save", "Library", "Save this conversation to your Library  Ctrl+S", "tray.and.arrow.down", s.canSave, {}},
      {"import", "Library", "Import a document into your Library\u2026", "square.and.arrow.down.on.square",
       s.hasSection, {}},
      {"wikiMode", "Library", "Use my Library: " + std::string(title(s.wikiMode)), "text.book.closed", s.hasSection,
       {}},
      ask("summarize", "Summarize this conversation", "text.alignleft",
          "Summarize our conversation so far in a short paragraph."),
      ask("keyPoints", "List the key points", "list.bullet",
          "List the key points of our conversation as short bullets."),
      ask("shorter", "Make the last answer shorter", "arrow.down.right.and.arrow.up.left",
          "Make your last answer shorter, keeping the important points."),
      ask("simpler", "Explain the last answer more simply", "lightbulb",
          "Explain your last answer more simply, as if to someone new to the subject."),
      ask("followUps", "Suggest follow-up questions", "questionmark.bubble",
          "Suggest three useful follow-up questions I could ask next."),
      {"createFile", "Create", "Create a file (PDF, Word\u2026)\u2026", "doc.badge.plus", true, {}},
      {"exportFile", "Create", "Save this conversation as a file\u2026", "square.and.arrow.up", talked, {}},
      {"email", "Create", "Draft an email from this conversation", "envelope", talked, {}},
      // One extraction at a time: while one runs, a second could only be dropped.
      {"todos", "Tasks", "Add action items to my to-do list", "checklist", talked && !s.extracting, {}},
      {"newTodo", "Tasks", "Add a to-do by hand", "plus.circle", true, {}},
      {"agent", "Tasks", "Run an agent\u2026", "figure.walk.motion", true, {}},
      {"rename", "This chat", "Rename this chat\u2026", "pencil", talked, {}},
      {"copy", "This chat", "Copy this conversation", "doc.on.doc", talked, {}},
      {"palette", "", "Command palette", "command", true, {}},
  };
}

std::string wikiModeLabel(WikiMode mode) {
  return std::string(title(mode)) + " \u2014 " + std::string(explanation(mode));
}

}  // namespace sundrelane::ChatActions
