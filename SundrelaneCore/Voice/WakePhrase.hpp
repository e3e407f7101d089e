#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sundrelane::WakePhrase {

// Whether `text` holds a greeting followed directly by the assistant's name, heard loosely: a known
// misspelling, one letter off, or the name split in two words.
bool matches(std::string_view text);

// Edit distance in characters: insertions, deletions and substitutions each count one.
std::size_t distance(std::string_view a, std::string_view b);

}  // namespace sundrelane::WakePhrase
