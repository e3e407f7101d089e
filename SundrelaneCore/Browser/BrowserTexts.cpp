/*
 * Supplies the browser screen's wording, with fixed texts in a constant table and two functions
 * that add a changing part to a set sentence.
 */
#include "Browser/BrowserTexts.hpp"

namespace sundrelane::BrowserTexts {

namespace {

// Neighbouring literals join into one text, so each broken piece keeps its trailing space; without
// it two words would run together.
constexpr Word kWords[] = {
    {"back", "Back"},
    {"forward", "Forward"},
    {"reload", "Reload"},
    {"stop", "Stop"},
    {"address", "Address"},
    {"copyLink", "Copy this page\u2019s address, with tracking parts removed"},
    {"savePage", "Save page to Library"},
    {"savePageHelp", "Save the text of this page to your Library. Orvik picks the section and you approve the page."},
    {"openOutside", "Open this page in your usual browser"},
    {"closeNotice", "Close the notice"},
    {"startTitle", "Browser"},
    {"startText",
     "Type an address or something to search for above. This browser uses Qt\u2019s Chromium web engine with tracker "
     "blocking, secure connections only, and nothing remembered after you quit. Change any of it in Settings \u2192 "
     "Browser."},
    {"startNote",
     "It only opens addresses you type or click here. Nothing in your chats, Library or feeds is ever opened for "
     "you."},
};

}  // namespace

std::span<const Word> words() { return kWords; }

// The description is appended unchanged: loadTimedOut gives "The page could not be opened: The
// request timed out."
std::string loadFailed(std::string_view description) { return "The page could not be opened: " + std::string(description); }

std::string placeholder(std::string_view engine) {
  return "Search with " + std::string(engine) + " or enter an address";
}

}  // namespace sundrelane::BrowserTexts
