#include "Retrieval/ConversationRelator.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "Retrieval/KeywordPageSelector.hpp"

namespace sundrelane::ConversationRelator {
namespace {

constexpr std::size_t kComparedMessages = 6;

}  // namespace

std::vector<Match> related(std::string_view text, const std::vector<Conversation>& among,
                           const std::optional<Uuid>& excluding, std::size_t limit) {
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
    if (conversation.isIncognito.value_or(false)) continue;
    if (conversation.messages.empty()) continue;

    std::string compared = conversation.title;
    const std::size_t count = std::min(kComparedMessages, conversation.messages.size());
    for (std::size_t i = 0; i < count; ++i) compared.append(" ").append(conversation.messages[i].content);
    const std::set<std::string> found = KeywordPageSelector::sharedWords(query, compared);
    const bool inTitle = !KeywordPageSelector::sharedWords(found, conversation.title).empty();
    std::vector<std::string> shared(found.begin(), found.end());
    if (shared.size() < 2 && !(shared.size() == 1 && inTitle)) continue;
    const std::size_t score = 3 * shared.size() + (inTitle ? 2 : 0);
    scored.emplace_back(score, Match{conversation.id, conversation.title, std::move(shared)});
  }
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  std::vector<Match> matches;
  const std::size_t kept = std::min(limit, scored.size());
  matches.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) matches.push_back(std::move(scored[i].second));
  return matches;
}

}  // namespace sundrelane::ConversationRelator
