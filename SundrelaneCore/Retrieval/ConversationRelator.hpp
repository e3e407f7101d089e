#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"

namespace sundrelane {

// Finds earlier conversations on the subject of a text by shared words (KeywordPageSelector::words),
// without any model or network. Pure functions; any thread.
namespace ConversationRelator {

// One related conversation.
struct Match {
  Uuid id;
  std::string title;                    // its title at the time of the search
  std::vector<std::string> sharedWords; // the words shared with the text, ascending by code point

  bool operator==(const Match&) const = default;
};

// The conversations of `among` related to `text`, best first, at most `limit`. Each is compared by its
// title and its first six messages (any role); it is related when it shares two or more words with the
// text, or one that is also in its title. Score: 3 per shared word, plus 2 when a shared word is in the
// title; equal scores keep the order of `among`. The excluded conversation, incognito ones and those
// without messages are skipped; a text without words gives nothing.
std::vector<Match> related(std::string_view text, const std::vector<Conversation>& among,
                           const std::optional<Uuid>& excluding, std::size_t limit);
// The same over conversations held elsewhere (none null), so a caller need not copy them.
std::vector<Match> related(std::string_view text, const std::vector<const Conversation*>& among,
                           const std::optional<Uuid>& excluding, std::size_t limit);

// How many of a conversation's first messages are compared.
inline constexpr std::size_t comparedMessages = 6;

// What relating reads of one conversation, made once (any thread) so that a search breaks only its own
// text into words.
struct ChatWords {
  Uuid id;
  std::string title;
  std::string words;       // the words of its title and first messages, ascending, each ended by '\n'
  std::string titleWords;  // the words of its title, the same way
  bool compared = false;   // it has messages and is not incognito

  bool operator==(const ChatWords&) const = default;
};
ChatWords chatWords(const Conversation& conversation);

// The same search as `related` over the conversations' words (none null); the same answer.
std::vector<Match> relatedByWords(std::string_view text, const std::vector<const ChatWords*>& among,
                                  const std::optional<Uuid>& excluding, std::size_t limit);

}  // namespace ConversationRelator

}  // namespace sundrelane
