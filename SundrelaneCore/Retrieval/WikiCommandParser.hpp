#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Retrieval/WikiCommand.hpp"

namespace sundrelane::WikiCommandParser {

// The Library command that the whole of `message` is, for one of the sections named in `wikiNames`:
// "delete my Work library", "please wipe everything in the whole work KB", "update my Work library to say
// that ...", "fix the work wiki: ...". Verbs, "my"/"the", the name and the Library word (wiki, library,
// knowledge base, kb) match in any letter case; the name otherwise character for character (its blanks at
// either end trimmed, each character escaped). Longer names are tried first, and deletion before update
// for each name; a bare "to" before the instruction must end a word ("tomorrow" is no "to"). Nothing when
// the message is no such command. Never fails (but for std::bad_alloc); any thread.
std::optional<WikiCommand> parse(std::string_view message, const std::vector<std::string>& wikiNames);

}  // namespace sundrelane::WikiCommandParser
