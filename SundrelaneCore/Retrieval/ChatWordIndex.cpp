#include "Retrieval/ChatWordIndex.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace sundrelane {
namespace {

std::uint64_t mixed(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::uint64_t ChatWordIndex::fingerprint(const Conversation& chat) {
  const std::hash<std::string_view> hash;
  std::uint64_t seed = chat.isIncognito.value_or(false) ? 1 : 2;
  seed = mixed(seed, hash(chat.title));
  const std::size_t count = std::min(ConversationRelator::comparedMessages, chat.messages.size());
  seed = mixed(seed, count);
  for (std::size_t i = 0; i < count; ++i) seed = mixed(seed, hash(chat.messages[i].content));
  return seed;
}

Conversation ChatWordIndex::comparedPart(const Conversation& chat) {
  Conversation part;
  part.id = chat.id;
  part.title = chat.title;
  part.isIncognito = chat.isIncognito;
  const std::size_t count = std::min(ConversationRelator::comparedMessages, chat.messages.size());
  for (std::size_t i = 0; i < count; ++i) part.messages.push_back(ChatMessage{Role::user, chat.messages[i].content, {}, {}});
  return part;
}

std::vector<std::size_t> ChatWordIndex::stale(const std::vector<Conversation>& chats) {
  std::vector<std::size_t> positions;
  std::unordered_set<Uuid> present;
  present.reserve(chats.size());
  for (std::size_t i = 0; i < chats.size(); ++i) {
    present.insert(chats[i].id);
    const auto found = entries_.find(chats[i].id);
    if (found == entries_.end() || found->second.fingerprint != fingerprint(chats[i])) positions.push_back(i);
  }
  std::erase_if(entries_, [&](const auto& entry) { return !present.contains(entry.first); });
  return positions;
}

void ChatWordIndex::put(std::uint64_t fingerprint, ConversationRelator::ChatWords words) {
  const Uuid id = words.id;
  entries_.insert_or_assign(id, Entry{fingerprint, std::move(words)});
}

std::optional<std::vector<const ConversationRelator::ChatWords*>> ChatWordIndex::entries(
    const std::vector<const Conversation*>& among) const {
  std::vector<const ConversationRelator::ChatWords*> found;
  found.reserve(among.size());
  for (const Conversation* chat : among) {
    const auto entry = entries_.find(chat->id);
    if (entry == entries_.end()) return std::nullopt;
    found.push_back(&entry->second.words);
  }
  return found;
}

}  // namespace sundrelane
