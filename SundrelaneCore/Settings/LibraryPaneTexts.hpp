#pragma once

// The words and worked-out sentences of the settings window's Library pane and of the confirmation that
// moves a section's folder to the Trash. Pure functions; any thread. Never throw but std::bad_alloc.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "Models/ProviderKind.hpp"
#include "Platform/Words.hpp"

namespace sundrelane::LibraryPaneTexts {

// The pane's fixed words, by the keys its QML reads.
std::span<const Word> words();

// The caption under a section's name: "Folder: <folder> · Starting structure: <template's name or None>".
std::string folderCaption(std::string_view folderName, std::string_view templateID);

// The confirmation before a section's folder goes to the Trash: its title, and its message naming the
// folder, its pages (plural rule) and, when the folder holds one, Obsidian's settings folder.
std::string deletionTitle(std::string_view sectionName);
std::string deletionMessage(std::string_view folderPath, std::size_t pageCount, bool holdsObsidian);

// The explanation under the Library's provider: it stays on this computer, or which service receives what.
std::string providerNote(ProviderKind kind);

// The explanation under the page matcher `matcherName`.
std::string pageMatchingNote(std::string_view matcherName);

}  // namespace sundrelane::LibraryPaneTexts
