#pragma once

// The words and worked-out sentences of the Library job sheet, the review of proposed page changes and
// its change cards. Pure functions; any thread. Never throw but std::bad_alloc.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Words.hpp"

namespace sundrelane::ReviewTexts {

// The sheets' fixed words, by the keys their QML reads.
std::span<const Word> words();

// The paragraph under the review's title: where the changes come from, a word when the conversation went
// to several sections, and what saving may change.
std::string header(std::string_view conversationTitle, std::size_t groups, bool isInstruction);

// The note of a review made by a cloud model, naming `recipients` in order (at least one).
std::string cloudNote(const std::vector<std::string>& recipients);

// "Save 1 Page", "Save 3 Pages", "Save 0 Pages".
std::string saveButton(std::size_t ticked);

// The title of a section's folded lines: "1 suggestion was discarded as unsafe or invalid", "2
// suggestions were discarded …".
std::string discardedTitle(std::size_t count);

// "Saving to your “<name>” section".
std::string savingTo(std::string_view sectionName);

// "From your chat: “<source>”".
std::string fromYourChat(std::string_view source);

// The result of converting page history: "Page history converted for 1 page." / "… for 3 pages.".
std::string historyConverted(std::size_t pages);

}  // namespace sundrelane::ReviewTexts
