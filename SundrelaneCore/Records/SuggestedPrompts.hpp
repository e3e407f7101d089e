#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The starter prompts an empty chat offers as buttons, and the rule that picks which to show.
// Constant tables and pure functions; any thread.
namespace sundrelane::SuggestedPrompts {

struct Prompt {
  std::string title;   // the button's label
  std::string text;    // the words put into the chat; a trailing space or ": " is part of it
  std::string symbol;  // an SF Symbols icon name, which the screens map to a theme icon

  bool operator==(const Prompt&) const = default;
};

// The fixed tables, in their order: two prompts about an attached document, two about the Library, and six
// general prompts that rotate from day to day (numbered from 0). Built on first use; throw nothing but
// std::bad_alloc.
const std::vector<Prompt>& attachmentPrompts();
const std::vector<Prompt>& libraryPrompts();
const std::vector<Prompt>& generalPrompts();

// At most `count` prompts (none when `count` is 0 or less), no prompt twice: both attachment prompts when
// `hasAttachment`, then one Library prompt when `hasWiki` (the first for an even rotation, the second for
// an odd one), then general prompts starting at number |rotation| mod 6 and wrapping, for as long as the list
// is shorter than `count`. The screens pass the day of the year (1 on the first day) as `rotation`.
// Every rotation is accepted, the most negative included. Throws nothing but std::bad_alloc.
std::vector<Prompt> choose(bool hasAttachment, bool hasWiki, int count, std::int64_t rotation);

}  // namespace sundrelane::SuggestedPrompts
