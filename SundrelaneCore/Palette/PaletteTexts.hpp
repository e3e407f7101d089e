#pragma once

// The command palette's words: its fixed sentences, its fixed actions and the worked-out lines of its rows
// and footer. Pure functions; any thread. Never throw but std::bad_alloc.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Words.hpp"
#include "Records/Conversation.hpp"

namespace sundrelane::PaletteTexts {

// The palette's fixed words, by the keys its QML reads.
std::span<const Word> words();

// One fixed action of the palette. An empty subtitle or shortcut means none.
struct Action {
  std::string_view id;
  std::string_view title;
  std::string_view subtitle;
  std::string_view icon;      // a symbol name of the icon table
  std::string_view shortcut;  // the key shown with the row, for information only

  bool operator==(const Action&) const = default;
};

// The actions in the palette's order: "undo" right after "save" only while a Library save can be undone,
// and "hideagain" last only while hidden chats are revealed.
std::vector<Action> actions(bool canUndoSave, bool hiddenChatsRevealed);

// "Library: Auto. " and the sentence that explains the mode: the notice after the palette changes how a
// chat uses the Library.
std::string libraryUseNotice(WikiMode mode);

// The second line of a search result's row. A conversation: its subtitle ("Incognito" or none), with
// "found in the conversation" after " · " when found only in its text. A page: its section's name, with
// " · found in the page text". A note: "Note", or "Note · found in the text".
std::optional<std::string> conversationSubtitle(const std::optional<std::string>& subtitle, bool foundOnlyInText);
std::string pageSubtitle(std::string_view sectionName, bool foundOnlyInText);
std::string noteSubtitle(bool foundOnlyInText);

// "Searching 3 conversations and 1 Library page, titles and text".
std::string footer(std::size_t conversations, std::size_t pages);

// "Nothing matches “query”." with the query as typed.
std::string nothingMatches(std::string_view query);

// The badge of row `number` (1 to 9): "Ctrl+3".
std::string badge(int number);

// The help on the badge of row `number` (1 to 9): "While this box is open, Ctrl+3 runs this row".
std::string badgeHelp(int number);

}  // namespace sundrelane::PaletteTexts
