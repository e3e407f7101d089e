#include "Retrieval/ChatWordIndex.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "Platform/WorkerPool.hpp"

namespace sundrelane {
namespace {

std::uint64_t mixed(std::uint64_t seed, std::uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// `pick` of the entry of each of `among`, in order; nothing when one is missing.
template <typename Entries, typename Pick>
auto collected(const Entries& entries, const std::vector<const Conversation*>& among, Pick pick)
    -> std::optional<std::vector<decltype(pick(entries.begin()->second))>> {
  std::vector<decltype(pick(entries.begin()->second))> found;
  found.reserve(among.size());
  for (const Conversation* chat : among) {
    const auto entry = entries.find(chat->id);
    if (entry == entries.end()) return std::nullopt;
    found.push_back(pick(entry->second));
  }
  return found;
}

}  // namespace

std::uint64_t ChatWordIndex::fingerprint(const Conversation& chat) {
  const std::hash<std::string_view> hash;
  std::uint64_t seed = chat.isIncognito.value_or(false) ? 1 : 2;
  seed = mixed(seed, hash(chat.title));
  seed = mixed(seed, chat.messages.size());
  for (const ChatMessage& message : chat.messages) seed = mixed(seed, hash(message.content));
  return seed;
}

Conversation ChatWordIndex::comparedPart(const Conversation& chat) {
  Conversation part;
  part.id = chat.id;
  part.title = chat.title;
  part.isIncognito = chat.isIncognito;
  part.messages.reserve(chat.messages.size());
  for (const ChatMessage& message : chat.messages) part.messages.push_back(ChatMessage{Role::user, message.content, {}, {}});
  return part;
}

ChatWordIndex::Entry ChatWordIndex::made(const Conversation& chat) {
  return {fingerprint(chat), ConversationRelator::chatWords(chat), PaletteSearch::preparedConversation(chat)};
}

std::vector<ChatWordIndex::Entry> ChatWordIndex::madeAll(const std::vector<Conversation>& chats) {
  std::vector<Entry> entries(chats.size());
  WorkerPool::shared().forEach(chats.size(), PaletteSearch::helpers(chats.size(), 64),
                               [&](std::size_t i) { entries[i] = made(chats[i]); });
  return entries;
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

void ChatWordIndex::put(Entry entry) {
  const Uuid id = entry.words.id;
  entries_.insert_or_assign(id, std::move(entry));
}

std::optional<std::vector<const ConversationRelator::ChatWords*>> ChatWordIndex::entries(
    const std::vector<const Conversation*>& among) const {
  return collected(entries_, among, [](const Entry& entry) { return &entry.words; });
}

std::optional<std::vector<PaletteSearch::ConversationEntry>> ChatWordIndex::paletteEntries(
    const std::vector<const Conversation*>& among) const {
  return collected(entries_, among, [](const Entry& entry) { return entry.palette; });
}

}  // namespace sundrelane
