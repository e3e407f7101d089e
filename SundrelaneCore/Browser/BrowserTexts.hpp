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

// The browser's notices.
// The built-in tracker list would not load; pages wait for it.
inline constexpr std::string_view trackerBlockingFailed =
    "Orvik could not load its tracker blocking, so pages will not open until it works. Try again, or switch tracker "
    "blocking off in Settings.";
inline constexpr std::string_view easyListFailed =
    "Orvik could not prepare EasyList, so it is using its small built-in blocking list only.";
inline constexpr std::string_view popUpBlocked = "A pop-up was blocked.";
inline constexpr std::string_view mediaRefused =
    "A site asked for your camera or microphone. Orvik\u2019s browser always says no.";
inline constexpr std::string_view downloadRefused = "Downloads are switched off in Orvik\u2019s browser.";
inline constexpr std::string_view insecureSite =
    "That site does not offer a secure (https) connection, so it was not opened.";
// The engine's description of a load that took longer than the browser waits.
inline constexpr std::string_view loadTimedOut = "The request timed out.";
// "The page could not be opened: " and the engine's description of what went wrong.
std::string loadFailed(std::string_view description);

// Said once the browser's cookies, cache and site data are gone.
inline constexpr std::string_view browsingDataCleared = "Browsing data cleared.";
// Said when some of the data kept on disk could not be removed.
inline constexpr std::string_view browsingDataLeft = "Some of the browser\u2019s stored data could not be removed.";

// Said in place of every page when the web engine's library cannot be loaded.
inline constexpr std::string_view engineUnavailable =
    "Orvik could not load its web engine, so it cannot show pages. Reinstalling Orvik should bring it back.";

}  // namespace sundrelane::BrowserTexts
