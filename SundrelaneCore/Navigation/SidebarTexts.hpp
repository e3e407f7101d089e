#pragma once

// The words and sentences of the sidebar: its fixed words by the keys its QML reads, and the row titles and
// commands that are worked out from a count or a name. Pure functions; any thread. Never throw but
// std::bad_alloc.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "Navigation/Places.hpp"
#include "Platform/Words.hpp"

namespace sundrelane::SidebarTexts {

// The sidebar's fixed words, by the keys its QML reads.
std::span<const Word> words();

// The place's title in the sidebar ("Orvik AI", "RSS Reader").
std::string_view placeTitle(SidebarTab tab) noexcept;

// The symbol name of the place's icon (a name of the app's icon table).
std::string_view placeIcon(SidebarTab tab) noexcept;

// The keys of the menu command that opens the place ("Ctrl+K", "Shift+Ctrl+R").
std::string_view placeKeys(SidebarTab tab) noexcept;

// The title of a locked chat's row, which shows neither its title nor its messages: "Locked chat".
std::string lockedChatTitle();

// The title of the row that adds a Library section: "Add your first section" while there is none,
// "Add a section" after.
std::string addSectionTitle(bool hasSections);

// The title of the notice of a section's files left out: "1 file not shown", "n files not shown".
std::string filesNotShownTitle(std::size_t count);

// The sentence under that title, naming `first`, the first file left out, as an example.
std::string filesNotShownDetail(std::string_view first);

// A place's context menu command that hides it: "Hide " and the place's title.
std::string hidePlaceCommand(std::string_view title);

}  // namespace sundrelane::SidebarTexts
