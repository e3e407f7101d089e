#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Library/Page.hpp"
#include "Library/PageID.hpp"

// The word-overlap tests that tie proposed Library text to the conversation it came from: the source
// sentence shown in review, and the test for text filed on the wrong page. Pure functions; any thread.
namespace sundrelane::ChangeEvidence {

// The 40 stop words the tests ignore.
const std::set<std::string, std::less<>>& stop();

// The lower-cased maximal runs of letters and digits (every other character separates runs) that have at
// least 4 characters and are not stop words. "Don't panic, it's ok" gives {"panic"}.
std::set<std::string> words(std::string_view text);

// The sentence of `conversation` (Unicode sentence boundaries, each trimmed of white space and line
// breaks) sharing the most words with `added`, the earliest on a tie; nothing when `added` has no words
// or no sentence shares one. A sentence longer than 220 characters comes back as its first 220 and "…".
std::optional<std::string> sourceSentence(std::string_view added, std::string_view conversation);

// True when `conversation` names the page (contains its title, or else its page name with "-" read as a
// blank, compared in lower case; an empty title never counts) while `added` shares no word with the
// page's body once the words of its name are set aside. False whenever the page is not named.
bool looksSteered(std::string_view added, const Page& page, const PageID& pageID, std::string_view conversation);

}  // namespace sundrelane::ChangeEvidence
