#pragma once

// The browser screen's words: its buttons' names and help, the address field's placeholder and the start
// card. Pure functions; any thread. Never throw but std::bad_alloc.

#include <span>
#include <string>
#include <string_view>

#include "Platform/Words.hpp"

namespace sundrelane::BrowserTexts {

// The screen's fixed words, by the keys its QML reads.
std::span<const Word> words();

// "Search with <engine> or enter an address": the address field's placeholder, with the search engine's name.
std::string placeholder(std::string_view engine);

// Said once the browser's cookies, cache and site data are gone.
inline constexpr std::string_view browsingDataCleared = "Browsing data cleared.";
// Said when some of the data kept on disk could not be removed.
inline constexpr std::string_view browsingDataLeft = "Some of the browser’s stored data could not be removed.";

}  // namespace sundrelane::BrowserTexts
