#pragma once

// The practice friends' words and sentences: what the friends page shows and what its notice line says
// when something fails. Pure functions; any thread. Never throw but std::bad_alloc.

#include <span>
#include <string>
#include <string_view>

#include "Platform/Words.hpp"

namespace sundrelane::FriendsTexts {

// The page's fixed words, by the keys its QML reads.
std::span<const Word> words();

// The notice line when the saved friends could not be read at start.
inline constexpr std::string_view unreadable =
    "Couldn\u2019t read the saved test friends, so they start fresh. The file was left as it is.";
// "Couldn’t save the test friends: <reason>".
std::string saveFailed(std::string_view reason);
// "Chat with <name>": the title a chat's to-dos and dates are proposed under.
std::string chatTitle(std::string_view name);
// "<name> is typing…" while a friend's answer is being written.
std::string typing(std::string_view name);
// "Message <name>": the composer's placeholder.
std::string composerPlaceholder(std::string_view name);

}  // namespace sundrelane::FriendsTexts
