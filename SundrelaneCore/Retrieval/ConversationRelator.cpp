/*
 * Scores conversations by how many distinct words they share with a text, along two paths that end
 * in the same `score` and `best`. `related` breaks up each conversation's title and first messages
 * on every search; `chatWords` does so once and stores sorted lists, which `relatedByWords` walks
 * against the query. Both paths rest on `comparedText` and `isCompared`, so a change to either
 * makes stored ChatWords out of date. No state is kept between calls.
 */
#include "Retrieval/ConversationRelator.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "Retrieval/KeywordPageSelector.hpp"

namespace sundrelane::ConversationRelator {
namespace {

// The text a conversation is compared by: its title and first messages, joined with spaces.
std::string comparedText(const Conversation& conversation) {
  std::string compared = conversation.title;
  const std::size_t count = std::min(comparedMessages, conversation.messages.size());
  for (std::size_t i = 0; i < count; ++i) compared.append(" ").append(conversation.messages[i].content);
  return compared;
}

bool isCompared(const Conversation& conversation) {
  return !conversation.isIncognito.value_or(false) && !conversation.messages.empty();
}

// The set yields its words in ascending order, which `sharedWith` relies on. The last word gets
// its line break too.
std::string joined(const std::set<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text.append(word).push_back('\n');
  return text;
}

// The words of `query` (ascending) that are in `words` (ascending, each ended by '\n').
std::vector<std::string> sharedWith(const std::set<std::string>& query, std::string_view words) {
  // Both sides ascend, so one forward pass is enough. With the query {garden, soil, water} and the
  // words garden, plan, water: garden matches, soil waits while plan goes by, then soil is skipped
  // and water matches.
  std::vector<std::string> shared;
  auto wanted = query.begin();
  for (std::size_t at = 0; at < words.size() && wanted != query.end();) {
    const std::size_t end = words.find('\n', at);
    const std::string_view word = words.substr(at, end - at);
    while (wanted != query.end() && std::string_view(*wanted) < word) ++wanted;
    if (wanted != query.end() && std::string_view(*wanted) == word) shared.push_back(*wanted++);
    // Relies on every word being ended by '\n'. Without the last one, `end` would be npos and
    // adding 1 would wrap to 0, starting the walk again.
    at = end + 1;
  }
  return shared;
}

// Keeps a conversation sharing `shared` with the text when they are related, with its score.
void score(std::vector<std::pair<std::size_t, Match>>& scored, std::vector<std::string> shared, bool inTitle,
           const Uuid& id, const std::string& title) {
  // A single shared word is enough only when it is in the title; an empty list is refused as well.
  if (shared.size() < 2 && !(shared.size() == 1 && inTitle)) return;
  // One title word alone scores 5, below any two shared words at 6. Two words with one in the
  // title score 8, still below three outside it at 9.
  const std::size_t points = 3 * shared.size() + (inTitle ? 2 : 0);
  scored.emplace_back(points, Match{id, title, std::move(shared)});
}

// The stable sort is what keeps equal scores in the order they were scored. A limit of 0 gives an
// empty result.
std::vector<Match> best(std::vector<std::pair<std::size_t, Match>> scored, std::size_t limit) {
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Match> matches;
  const std::size_t kept = std::min(limit, scored.size());
  matches.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) matches.push_back(std::move(scored[i].second));
  return matches;
}

}  // namespace

std::vector<Match> related(std::string_view text, const std::vector<Conversation>& among,
                           const std::optional<Uuid>& excluding, std::size_t limit) {
  // The pointers borrow from `among` for this call only; each Match copies the id and title, so
  // the result does not depend on them.
  std::vector<const Conversation*> pointers;
  pointers.reserve(among.size());
  for (const Conversation& conversation : among) pointers.push_back(&conversation);
  return related(text, pointers, excluding, limit);
}

std::vector<Match> related(std::string_view text, const std::vector<const Conversation*>& among,
                           const std::optional<Uuid>& excluding, std::size_t limit) {
  const std::set<std::string> query = KeywordPageSelector::words(text);
  if (query.empty()) return {};

  std::vector<std::pair<std::size_t, Match>> scored;
  for (const Conversation* listed : among) {
    const Conversation& conversation = *listed;
    if (excluding && *excluding == conversation.id) continue;
    if (!isCompared(conversation)) continue;
    const std::set<std::string> found = KeywordPageSelector::sharedWords(query, comparedText(conversation));
    // Looking for the words already found is enough, as the title is part of the compared text.
    const bool inTitle = !KeywordPageSelector::sharedWords(found, conversation.title).empty();
    score(scored, std::vector<std::string>(found.begin(), found.end()), inTitle, conversation.id, conversation.title);
  }
  return best(std::move(scored), limit);
}

ChatWords chatWords(const Conversation& conversation) {
  // A conversation that is not compared still gets its id and title, with both word lists left
  // empty.
  ChatWords words{conversation.id, conversation.title, {}, {}, isCompared(conversation)};
  // Only compared conversations are ever searched by their words.
  if (words.compared) {
    words.words = joined(KeywordPageSelector::words(comparedText(conversation)));
    words.titleWords = joined(KeywordPageSelector::words(conversation.title));
  }
  return words;
}

// Only `text` is broken into words here. The title in each Match is the one stored when its
// ChatWords were made.
std::vector<Match> relatedByWords(std::string_view text, const std::vector<const ChatWords*>& among,
                                  const std::optional<Uuid>& excluding, std::size_t limit) {
  const std::set<std::string> query = KeywordPageSelector::words(text);
  if (query.empty()) return {};

  std::vector<std::pair<std::size_t, Match>> scored;
  for (const ChatWords* words : among) {
    if (!words->compared || (excluding && *excluding == words->id)) continue;
    std::vector<std::string> shared = sharedWith(query, words->words);
    // `score` would refuse an empty list anyway; leaving here saves the title lookup.
    if (shared.empty()) continue;
    // Has to come before the next statement, which moves `shared` away.
    const bool inTitle = !sharedWith(std::set<std::string>(shared.begin(), shared.end()), words->titleWords).empty();
    score(scored, std::move(shared), inTitle, words->id, words->title);
  }
  return best(std::move(scored), limit);
}

}  // namespace sundrelane::ConversationRelator
