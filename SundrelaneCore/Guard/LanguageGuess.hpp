#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sundrelane::LanguageGuess {

// The languages the guess knows, as BCP 47 codes: "en", "de", "fr", "es", "it", "nl", "pt".
//
// The dominant language of `text` (UTF-8): the known language whose frequent function words occur most often
// among its first few thousand words; nothing when fewer than two of its words are such function words or
// two languages tie. A heuristic. Never throws but std::bad_alloc. Any thread.
std::optional<std::string> dominantLanguage(std::string_view text);

}  // namespace sundrelane::LanguageGuess
